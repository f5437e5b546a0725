#pragma once
// A loopback TCP proxy that holds every chunk for a fixed delay in each direction, so a
// start-up can be timed as if the server were across a network. It also counts round trips:
// each time the client speaks again after the server has answered.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

class TDelayProxy {
public:
    TDelayProxy(unsigned short targetPort, std::chrono::milliseconds delay);
    ~TDelayProxy();
    TDelayProxy(const TDelayProxy&) = delete;
    TDelayProxy& operator=(const TDelayProxy&) = delete;

    unsigned short Port() const { return FPort; }
    int RoundTrips() const { return FRoundTrips.load(); }

private:
    void AcceptLoop();
    void Pump(int from, int to, bool fromClient);

    unsigned short FTargetPort;
    std::chrono::milliseconds FDelay;
    int FListener = -1;
    unsigned short FPort = 0;
    std::atomic<bool> FStopping{false};
    std::atomic<int> FRoundTrips{0};
    std::atomic<bool> FServerSpokeLast{true};
    std::thread FAcceptor;
    std::vector<std::thread> FPumps;
    std::vector<int> FSockets;
};
