/*
 * Relays TCP connections from a loopback port to a target, holding each chunk read for a fixed
 * delay before writing it on. The constructor binds a listener to a system-chosen port and starts
 * acceptLoop, which starts one relay thread per client. Each relay connects to the target and runs
 * a pump in each direction. The destructor stops accepting, shuts down every recorded socket so
 * that blocked reads return, joins the relays, and only then closes the sockets.
 */
#include "bench/delay_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <stdexcept>

namespace velt::bench {

namespace {

using Clock = std::chrono::steady_clock;

// One direction of a connection: what was read waits in the queue until it is due.
struct Lane {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<Clock::time_point, std::string>> chunks;  // an empty chunk is the end
};

// Reads from `from` until recv returns zero or fails, queuing each chunk with the due time now +
// delay, while a writer thread sends the chunks in order. With a 100 ms delay, a chunk read at t=0
// leaves at t=100 ms, and no later chunk overtakes it. The final empty chunk makes the writer
// half-close `to` after all earlier data.
void pump(int from, int to, std::chrono::milliseconds delay) {
    Lane lane;
    std::thread writer([&] {
        for (;;) {
            std::unique_lock lock(lane.mutex);
            lane.ready.wait(lock, [&] { return !lane.chunks.empty(); });
            auto [due, bytes] = std::move(lane.chunks.front());
            lane.chunks.pop_front();
            lock.unlock();
            // Sleeping outside the lock lets the reader keep queuing in the meantime.
            std::this_thread::sleep_until(due);
            if (bytes.empty()) {
                shutdown(to, SHUT_WR);
                return;
            }
            for (size_t sent = 0; sent < bytes.size();) {
                ssize_t n = send(to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                // A failed send drops the rest of this chunk, and the loop goes on to the next
                // one.
                if (n <= 0) break;
                sent += size_t(n);
            }
        }
    });
    char buffer[65536];
    for (;;) {
        ssize_t n = recv(from, buffer, sizeof buffer, 0);
        std::lock_guard lock(lane.mutex);
        lane.chunks.emplace_back(Clock::now() + delay, n > 0 ? std::string(buffer, size_t(n)) : std::string());
        lane.ready.notify_one();
        if (n <= 0) break;
    }
    writer.join();
}

} // namespace

DelayProxy::DelayProxy(std::string targetHost, int targetPort, std::chrono::milliseconds delay)
    : targetHost_(std::move(targetHost)), targetPort_(targetPort), delay_(delay) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("the delaying proxy cannot listen");
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

DelayProxy::~DelayProxy() {
    stopping_ = true;
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        // Shutting down, rather than closing, wakes recv calls blocked in the pumps while their
        // descriptors stay valid.
        for (int s : sockets_) shutdown(s, SHUT_RDWR);
    }
    for (auto& t : relays_) t.join();
    for (int s : sockets_) close(s);
    close(listener_);
}

void DelayProxy::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms timeout bounds how long the destructor waits for this loop to see stopping_.
        if (poll(&p, 1, 50) <= 0) continue;
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard lock(mutex_);
        relays_.emplace_back([this, client] { relay(client); });
    }
}

void DelayProxy::relay(int client) {
    int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(targetPort_));
    inet_pton(AF_INET, targetHost_.c_str(), &addr.sin_addr);
    {
        std::lock_guard lock(mutex_);
        sockets_.push_back(client);
        sockets_.push_back(server);
    }
    if (connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // The descriptors stay in sockets_ and are closed by the destructor.
        shutdown(client, SHUT_RDWR);
        return;
    }
    // Small packets go at once: the delay is the proxy's, not Nagle's.
    int one = 1;
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The target-to-client direction runs on its own thread, while this thread carries
    // client-to-target.
    std::thread back([this, server, client] { pump(server, client, delay_); });
    pump(client, server, delay_);
    back.join();
}

} // namespace velt::bench
