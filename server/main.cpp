// tavrel-server: the reference clinical server.
int main() {
    return 0;
}
