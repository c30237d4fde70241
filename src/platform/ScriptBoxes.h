#pragma once

// The boxes a page's script raises (alert, confirm, prompt) and who decides about them. Header
// only: the browser modules share it with the client and link nothing of it.

#include <QString>
#include <functional>
#include <utility>

namespace site {

// One box a page asks for.
struct ScriptBox
{
    enum class Kind { Alert, Confirm, Prompt };
    Kind kind = Kind::Alert;
    QString text;
    QString defaultValue; // a prompt's starting text
    QString origin;       // the page that asks, as scheme://host:port
    // The box carries the check box "禁止此页再显示对话框": from the page's second box on.
    bool offersStop = false;
};

// What the user answered. An alert's answer is OK whatever was pressed.
struct ScriptBoxAnswer
{
    bool accepted = false; // OK (a prompt's value counts only then)
    QString value;         // a prompt's text
    bool stopPage = false; // the check box was ticked
};

using ScriptBoxHandler = std::function<ScriptBoxAnswer(const ScriptBox &)>;

// The boxes of one browser control. Every box reaches the user until the user ticks the check
// box, which the second and later boxes carry; then the page's later boxes are dropped (alerts
// not shown, confirms and prompts answered Cancel) until the user next navigates: a button of
// the window, or a link or form the user clicked. What the page does by itself (history entries
// of its own, hash changes, frames, redirects, reloads, new windows) lifts nothing.
class ScriptBoxGate
{
public:
    static constexpr const char *kStopCaption = "禁止此页再显示对话框";

    // The page asks for a box: shown through handler, or dropped while the page's boxes are
    // stopped or nothing can show it.
    ScriptBoxAnswer ask(ScriptBox box, const ScriptBoxHandler &handler)
    {
        if (m_stopped || !handler) return {};
        box.offersStop = m_shown > 0;
        ++m_shown;
        ScriptBoxAnswer answer = handler(box);
        if (box.kind == ScriptBox::Kind::Alert) answer.accepted = true;
        if (!box.offersStop) answer.stopPage = false;
        if (answer.stopPage) m_stopped = true;
        return answer;
    }

    // The window navigates (its buttons, its load). Not while the page is being served: a page's
    // new-window request that the window loads is the page's own doing.
    void windowNavigates()
    {
        if (m_pageRequests == 0) lift();
    }

    // The user pressed a mouse button or a key in the page.
    void userInput() { m_userInput = true; }

    // The page navigates, in its main frame or a frame. It is the user's navigation only when it
    // follows the user's input and is a link, a form or a step in the history; otherwise the
    // input is spent all the same.
    void pageNavigates(bool linkFormOrHistory)
    {
        if (std::exchange(m_userInput, false) && linkFormOrHistory) lift();
    }

    // While a page's request (a new window) is handled, navigation by the window is the page's.
    class PageRequest
    {
    public:
        explicit PageRequest(ScriptBoxGate &gate) : m_gate(gate) { ++m_gate.m_pageRequests; }
        ~PageRequest() { --m_gate.m_pageRequests; }
        PageRequest(const PageRequest &) = delete;
        PageRequest &operator=(const PageRequest &) = delete;

    private:
        ScriptBoxGate &m_gate;
    };

    bool stopped() const { return m_stopped; }

private:
    void lift()
    {
        m_stopped = false;
        m_shown = 0;
        m_userInput = false;
    }

    bool m_stopped = false;
    int m_shown = 0;
    bool m_userInput = false;
    int m_pageRequests = 0;
};

} // namespace site
