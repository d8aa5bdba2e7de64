#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velt {

// A list of listeners told of one kind of event: controls, forms, grids, menus, datasets and
// the connection all keep theirs in one of these.
//
// A listener may subscribe or unsubscribe anyone (itself included) while it is being told,
// and may even destroy the owner of the signal: one removed during a notification is not
// called afterwards, one added is called from the next notification on, and a notification
// whose signal is destroyed stops there.
template <class... Args> class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    ~Signal() { *alive_ = false; }
    // Listeners belong to the object that holds the signal, not to its copies.
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // A token for unsubscribe(); tokens are never reused.
    int subscribe(Listener listener) {
        slots_.push_back({next_, std::make_shared<Listener>(std::move(listener))});
        return next_++;
    }

    void unsubscribe(int token) {
        std::erase_if(slots_, [token](const Slot& s) { return s.token == token; });
    }

    bool isEmpty() const { return slots_.empty(); }

    void notify(Args... args) {
        if (slots_.empty()) return;
        auto alive = alive_;
        auto snapshot = slots_;
        for (const Slot& s : snapshot) {
            if (!*alive) return;
            if (std::none_of(slots_.begin(), slots_.end(), [&](const Slot& l) { return l.token == s.token; }))
                continue;
            (*s.listener)(args...);
        }
    }

private:
    struct Slot {
        int token;
        // shared: a listener that unsubscribes itself while it runs stays alive until it returns
        std::shared_ptr<Listener> listener;
    };
    std::vector<Slot> slots_;
    int next_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velt
