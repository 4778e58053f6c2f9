// Stands in for the desktop while it lives: every action is recorded and
// answered by `reply` (true when none is given) instead of being carried out.
#pragma once

#include "os_utils.h"

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

// Installs a handler through SetDesktopHandler that appends each action to actions and answers
// with reply_. The lambda holds this, so copying is deleted, and the destructor clears the handler
// before the object goes away.
class DesktopRecorder {
public:
    using reply_func = std::function<bool(const desktop_action&)>;

    explicit DesktopRecorder(reply_func reply = nullptr) : reply_(std::move(reply))
    {
        SetDesktopHandler([this](const desktop_action& action) {
            actions.push_back(action);
            // Without a reply function every action reports success.
            return reply_ ? reply_(action) : true;
        });
    }
    ~DesktopRecorder() { SetDesktopHandler(nullptr); }
    DesktopRecorder(const DesktopRecorder&) = delete;
    DesktopRecorder& operator=(const DesktopRecorder&) = delete;

    // The lambda reads reply_ on every call, so a new reply applies from the next action on.
    void Reply(reply_func reply) { reply_ = std::move(reply); }

    // The actions in the order they arrived.
    std::vector<desktop_action> actions;

private:
    reply_func reply_;
};

// A value that no case lists gives "?".
inline const char* VerbName(desktop_verb verb)
{
    switch (verb) {
    case desktop_verb::open: return "open";
    case desktop_verb::show: return "show";
    case desktop_verb::trash: return "trash";
    case desktop_verb::remove: return "remove";
    case desktop_verb::power_off: return "power_off";
    case desktop_verb::start: return "start";
    case desktop_verb::run_wait: return "run_wait";
    case desktop_verb::play_sound: return "play_sound";
    case desktop_verb::beep: return "beep";
    }
    return "?";
}

// Readable failure messages.
inline void PrintTo(const desktop_action& action, std::ostream* os)
{
    *os << "{" << VerbName(action.verb) << " \"" << action.target << "\" [";
    // Arguments are quoted and comma-separated, so two give ["a", "b"].
    for (size_t i = 0; i < action.arguments.size(); ++i)
        *os << (i ? ", \"" : "\"") << action.arguments[i] << "\"";
    *os << "] in \"" << action.folder << "\"" << (action.minimized ? " minimized" : "") << "}";
}
