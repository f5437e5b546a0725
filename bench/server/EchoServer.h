#pragma once
// The baseline: a server that reads requests with the same parser and framing as the real one and
// answers each with its procedure name, touching no database.
#include <memory>

class TEchoServer {
public:
    explicit TEchoServer(int threads);
    ~TEchoServer();
    unsigned short Port() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
