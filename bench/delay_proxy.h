#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velt::bench {

// A TCP relay on loopback that holds every chunk it passes for a fixed time in each
// direction: a far link for a machine without a network emulator. It accepts on a port of
// its own and connects each client on to the target.
class DelayProxy {
public:
    DelayProxy(std::string targetHost, int targetPort, std::chrono::milliseconds delay);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;
    int port() const { return port_; }

private:
    void acceptLoop();
    void relay(int client);

    std::string targetHost_;
    int targetPort_;
    std::chrono::milliseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> relays_;
};

} // namespace velt::bench
