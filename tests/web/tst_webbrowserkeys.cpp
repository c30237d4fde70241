// The Windows page module's hosting: which key messages reach the control and in what order,
// the focus going in and out, the script boxes a page asks the site for, with a stand-in control
// that records what it is given (Wine has no HTML engine to show a page); the failures and the
// document mode with the system's own control. On the Windows platform plugin, where every
// window is a real one.
#include "BrowserView.h"
#include "DocumentMode.h"
#include "StandInControl.h"
#include "WebBrowserControl.h"
#include "platform/BrowserControl.h"
#include "platform/Failure.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <optional>

#include <windows.h>

#include <exdispid.h>
#include <mshtmhst.h>
#include <string>

using namespace site;
using namespace standin;
using namespace Qt::Literals::StringLiterals;

namespace {

// The module's control on a stand-in (the maker hands it over).
std::unique_ptr<WebBrowserControl> controlOn(QWidget *parent, StandInControl *control)
{
    return std::make_unique<WebBrowserControl>(parent, [control](IOleObject **made) {
        control->AddRef();
        *made = control;
        return S_OK;
    });
}

// A window with a line box before the page and one after it, in that Tab order.
struct PageWindow
{
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    QLineEdit *after = new QLineEdit(&window);
    StandInControl *control;
    std::unique_ptr<WebBrowserControl> browser;
    QWidget *host;

    explicit PageWindow(Record &record)
        : control(new StandInControl(record)), browser(controlOn(&window, control)),
          host(browser->widget())
    {
        host->setMinimumSize(200, 150);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(host);
        layout->addWidget(after);
        QWidget::setTabOrder(before, host);
        QWidget::setTabOrder(host, after);
    }
    ~PageWindow()
    {
        browser.reset();
        control->Release();
    }
    HWND frame() const { return reinterpret_cast<HWND>(window.winId()); }
    HWND hostWindow() const { return static_cast<BrowserView *>(host)->hostWindow(); }
};

LPARAM keyData(WPARAM key, bool up)
{
    const UINT scan = MapVirtualKeyW(UINT(key), MAPVK_VK_TO_VSC);
    return LPARAM(1 | (scan << 16) | (up ? (3u << 30) : 0));
}

void post(HWND window, UINT message, WPARAM key)
{
    QVERIFY(PostMessageW(window, message, key, keyData(key, message == WM_KEYUP)));
}

void click(HWND window, QPoint at)
{
    const LPARAM where = MAKELPARAM(at.x(), at.y());
    QVERIFY(PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where));
    QVERIFY(PostMessageW(window, WM_LBUTTONUP, 0, where));
}

// The current user's FEATURE_BROWSER_EMULATION key.
class RegistryKey
{
public:
    ~RegistryKey()
    {
        if (m_key) RegCloseKey(m_key);
    }
    bool open()
    {
        return RegCreateKeyExW(HKEY_CURRENT_USER, kDocumentModeKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                               nullptr, &m_key, nullptr) == ERROR_SUCCESS;
    }
    std::optional<DWORD> read(const QString &name) const
    {
        DWORD type = 0, value = 0, size = sizeof value;
        if (RegQueryValueExW(m_key, name.toStdWString().c_str(), nullptr, &type,
                             reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS ||
            type != REG_DWORD)
            return std::nullopt;
        return value;
    }
    bool write(const QString &name, DWORD value)
    {
        return RegSetValueExW(m_key, name.toStdWString().c_str(), 0, REG_DWORD,
                              reinterpret_cast<const BYTE *>(&value),
                              sizeof value) == ERROR_SUCCESS;
    }
    void remove(const QString &name) { RegDeleteValueW(m_key, name.toStdWString().c_str()); }
    // Every value but one, by name (a value of another kind as 0).
    QMap<QString, DWORD> values(const QString &but) const
    {
        QMap<QString, DWORD> all;
        for (DWORD i = 0;; ++i) {
            wchar_t name[512];
            DWORD length = DWORD(std::size(name));
            if (RegEnumValueW(m_key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            const QString n = QString::fromWCharArray(name, int(length));
            if (n != but) all.insert(n, read(n).value_or(0));
        }
        return all;
    }

private:
    HKEY m_key = nullptr;
};

// Shift held down for the thread's next key messages, or not.
void holdShift(bool held)
{
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = held ? 0x80 : 0;
    SetKeyboardState(state);
}

// What a page's script box gets from the site, as MSHTML calls it through the client site.
struct Message
{
    HRESULT hr;
    LRESULT result;
};

Message showMessage(StandInControl *control, const QString &text, DWORD type)
{
    IDocHostShowUI *ui = nullptr;
    if (!control->site() || FAILED(control->site()->QueryInterface(__uuidof(IDocHostShowUI),
                                                                   reinterpret_cast<void **>(&ui))))
        return {E_NOINTERFACE, -1};
    std::wstring said = text.toStdWString();
    std::wstring caption = L"来自网页的消息";
    LRESULT result = -1;
    const HRESULT hr =
        ui->ShowMessage(nullptr, said.data(), caption.data(), type, nullptr, 0, &result);
    ui->Release();
    return {hr, result};
}

const DWORD kAlert = MB_OK | MB_ICONEXCLAMATION;
const DWORD kConfirm = MB_OKCANCEL | MB_ICONQUESTION;

// The boxes a window was asked for, answered in turn (then OK, not ticked).
struct BoxAnswers
{
    QList<ScriptBox> shown;
    QList<ScriptBoxAnswer> answers;
    ScriptBoxHandler handler()
    {
        return [this](const ScriptBox &box) {
            shown << box;
            return answers.isEmpty() ? ScriptBoxAnswer{true, {}, false} : answers.takeFirst();
        };
    }
};

// One of the control's events, as the control hands it to the site; args first to last.
void fireEvent(StandInControl *control, DISPID id, QList<VARIANT> args)
{
    IDispatch *sink = nullptr;
    QVERIFY(SUCCEEDED(control->site()->QueryInterface(DIID_DWebBrowserEvents2,
                                                      reinterpret_cast<void **>(&sink))));
    std::reverse(args.begin(), args.end());
    DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
    sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
}

VARIANT byRef(VARIANT *value)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&v) = value;
    return v;
}

// BeforeNavigate2 for the browser object (the control itself, or a frame of it).
void beforeNavigate(StandInControl *control, IDispatch *browser, const QString &url)
{
    VARIANT target, address, flags, frame, postData, headers, cancel;
    for (VARIANT *v : {&target, &address, &flags, &frame, &postData, &headers, &cancel})
        VariantInit(v);
    V_VT(&target) = VT_DISPATCH;
    V_DISPATCH(&target) = browser;
    V_VT(&address) = VT_BSTR;
    V_BSTR(&address) = SysAllocString(url.toStdWString().c_str());
    V_VT(&flags) = VT_I4;
    V_I4(&flags) = 0;
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    V_VT(&cancel) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&cancel) = &cancelled;
    fireEvent(control, DISPID_BEFORENAVIGATE2,
              {target, byRef(&address), byRef(&flags), byRef(&frame), byRef(&postData),
               byRef(&headers), cancel});
    VariantClear(&address);
}

// NewWindow3 for a page's request for a window showing url.
void newWindow(StandInControl *control, const QString &url)
{
    IDispatch *made = nullptr;
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    VARIANT window, cancel, flags, context, address;
    for (VARIANT *v : {&window, &cancel, &flags, &context, &address})
        VariantInit(v);
    V_VT(&window) = VT_BYREF | VT_DISPATCH;
    V_DISPATCHREF(&window) = &made;
    V_VT(&cancel) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&cancel) = &cancelled;
    V_VT(&flags) = VT_I4;
    V_I4(&flags) = 0;
    V_VT(&context) = VT_BSTR;
    V_BSTR(&context) = SysAllocString(L"http://127.0.0.1:6818/page.asp");
    V_VT(&address) = VT_BSTR;
    V_BSTR(&address) = SysAllocString(url.toStdWString().c_str());
    fireEvent(control, DISPID_NEWWINDOW3, {window, cancel, flags, context, address});
    QCOMPARE(cancelled, VARIANT_TRUE);
    VariantClear(&context);
    VariantClear(&address);
}

IDispatch *dispatchOf(StandInControl *control)
{
    return static_cast<IWebBrowser2 *>(control);
}

// Ticks the check box of the page's second box: the page's boxes are stopped from then on.
void stopThePagesBoxes(StandInControl *control, BoxAnswers &answers)
{
    answers.answers = {{true, {}, false}, {true, {}, true}};
    QCOMPARE(showMessage(control, u"一"_s, kAlert).hr, S_OK);
    QCOMPARE(showMessage(control, u"二"_s, kAlert).hr, S_OK);
    QCOMPARE(answers.shown.size(), 2);
    QVERIFY(answers.shown[1].offersStop);
    answers.shown.clear();
    QCOMPARE(showMessage(control, u"三"_s, kAlert).hr, S_OK);
    QVERIFY(answers.shown.isEmpty());
}

} // namespace

class TestWebBrowserKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerPageClass();
        QCOMPARE(QGuiApplication::platformName(), u"windows"_s);
    }
    void cleanup() { holdShift(false); }

    // Keys aimed at the page reach the control's TranslateAccelerator first, in the order they
    // came; what it takes as its own never reaches the page's window, the rest does.
    void keysForThePageGoToTheControlFirst()
    {
        Record record;
        PageWindow page(record);
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QVERIFY(page.control->page());

        click(page.control->page(), QPoint(10, 10));
        QTRY_VERIFY(page.control->uiActive());
        QVERIFY(record.calls.contains(u"DoVerb UIACTIVATE"_s));
        QCOMPARE(page.window.focusWidget(), page.host);

        struct Step
        {
            UINT message;
            WPARAM key;
            QList<Key> offered;  // what TranslateAccelerator sees of it
            QList<Key> reaching; // what the page's window gets
        };
        // clang-format off
        const QList<Step> steps = {
            {WM_KEYDOWN, 'A', {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}}, {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}}},
            {WM_KEYUP, 'A', {{WM_KEYUP, 'A'}}, {{WM_KEYUP, 'A'}}},
            {WM_KEYDOWN, VK_RETURN, {{WM_KEYDOWN, VK_RETURN}}, {}},
            {WM_KEYDOWN, VK_TAB, {{WM_KEYDOWN, VK_TAB}}, {}},
            {WM_KEYDOWN, VK_DELETE, {{WM_KEYDOWN, VK_DELETE}}, {}},
            {WM_KEYDOWN, 'C', {{WM_KEYDOWN, 'C'}}, {}},
            {WM_KEYDOWN, VK_LEFT, {{WM_KEYDOWN, VK_LEFT}}, {{WM_KEYDOWN, VK_LEFT}}},
        };
        // clang-format on
        QList<Key> offered, reaching;
        for (const Step &step : steps) {
            post(page.control->page(), step.message, step.key);
            offered += step.offered;
            reaching += step.reaching;
            // One at a time: a character the system makes of a key comes after what was
            // posted before it.
            QTRY_COMPARE(record.accelerators, offered);
        }
        QTRY_COMPARE(record.delivered, reaching);
        // Tab between the page's fields kept the focus in the page.
        QVERIFY(page.control->uiActive());
        QCOMPARE(GetFocus(), page.control->page());
    }

    // Keys for Qt's own windows never reach the control, even while it is active.
    void keysForQtsControlsNeverReachTheControl()
    {
        Record record;
        PageWindow page(record);
        QWidget other;
        auto *box = new QLineEdit(&other);
        new QVBoxLayout(&other);
        other.layout()->addWidget(box);
        box->setFocus();
        page.window.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        click(page.control->page(), QPoint(10, 10));
        QTRY_VERIFY(page.control->uiActive());
        for (HWND window :
             {reinterpret_cast<HWND>(other.winId()), page.frame(), page.hostWindow()}) {
            post(window, WM_KEYDOWN, 'X');
            post(window, WM_KEYUP, 'X');
        }
        QTRY_COMPARE(box->text(), u"x"_s);
        // The page's own key comes after the others: once it is there, they were all handled.
        post(page.control->page(), WM_KEYDOWN, VK_RIGHT);
        QTRY_COMPARE(record.accelerators, (QList<Key>{{WM_KEYDOWN, VK_RIGHT}}));
        QCOMPARE(record.delivered, (QList<Key>{{WM_KEYDOWN, VK_RIGHT}}));
        QVERIFY(page.control->uiActive());
    }

    // Tab into the page UI-activates the control; Tab leaving its last field (Shift+Tab its
    // first) gives the focus to the window's next (previous) control, and the control lets go.
    void tabGoesInAndOut_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab") << true;
        QTest::newRow("Shift+Tab") << false;
    }
    void tabGoesInAndOut()
    {
        QFETCH(bool, forward);
        Record record;
        PageWindow page(record);
        QLineEdit *from = forward ? page.before : page.after;
        QLineEdit *to = forward ? page.after : page.before;
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QApplication::setActiveWindow(&page.window);
        from->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), from);
        QVERIFY(record.calls.filter(u"UIACTIVATE"_s).isEmpty());

        QTest::keyClick(from, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QTRY_VERIFY(page.control->uiActive());
        QCOMPARE(record.calls.filter(u"UIACTIVATE"_s).size(), 1);
        QCOMPARE(page.window.focusWidget(), page.host);
        QCOMPARE(GetFocus(), page.control->page());

        record.atLastField = true;
        holdShift(!forward);
        post(page.control->page(), WM_KEYDOWN, VK_TAB);
        QTRY_COMPARE(QApplication::focusWidget(), to);
        holdShift(false);
        QVERIFY(!page.control->uiActive());
        QCOMPARE(record.accelerators, (QList<Key>{{WM_KEYDOWN, VK_TAB}}));
        QVERIFY(record.delivered.isEmpty());
        QCOMPARE(GetFocus(), page.frame());
        // The control was not made active again on the way out.
        QCOMPARE(record.calls.filter(u"UIACTIVATE"_s).size(), 1);
        // Typing goes on in the control the focus went to.
        post(page.frame(), WM_KEYDOWN, 'B');
        post(page.frame(), WM_KEYUP, 'B');
        QTRY_COMPARE(to->text(), u"b"_s);
        QCOMPARE(record.accelerators.size(), 1);
    }

    // A page that took the focus itself, while the window's focus was on another control:
    // Tab leaving it still goes on to the control after the page.
    void tabLeavesAPageThatTookTheFocusItself()
    {
        Record record;
        PageWindow page(record);
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QApplication::setActiveWindow(&page.window);
        page.before->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), page.before);

        page.control->takeFocus();
        QVERIFY(page.control->uiActive());
        QCOMPARE(GetFocus(), page.control->page());
        record.atLastField = true;
        post(page.control->page(), WM_KEYDOWN, VK_TAB);
        QTRY_COMPARE(QApplication::focusWidget(), page.after);
        QVERIFY(!page.control->uiActive());
        QCOMPARE(GetFocus(), page.frame());
        // Only the page made the control active: passing through the page's widget on the way
        // out did not.
        QCOMPARE(record.calls.filter(u"UIACTIVATE"_s).size(), 1);
    }

    // Another window taking the focus leaves the page active; coming back, the page has the
    // keyboard again.
    void pageKeepsItsFocusAcrossWindows()
    {
        Record record;
        PageWindow page(record);
        QWidget other;
        other.setObjectName(u"other"_s);
        auto *box = new QLineEdit(&other);
        new QVBoxLayout(&other);
        other.layout()->addWidget(box);
        page.window.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        page.window.activateWindow();
        QTRY_VERIFY(page.window.isActiveWindow());
        click(page.control->page(), QPoint(10, 10));
        QTRY_VERIFY(page.control->uiActive());
        QCOMPARE(GetFocus(), page.control->page());

        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QVERIFY(page.control->uiActive());
        QVERIFY(!record.calls.contains(u"UIDeactivate"_s));

        page.window.activateWindow();
        QTRY_VERIFY(page.window.isActiveWindow());
        QTRY_COMPARE(GetFocus(), page.control->page());
        QVERIFY(page.control->uiActive());
        QCOMPARE(QApplication::focusWidget(), page.host);
    }

    // A click into the page of a window that is not the active one gives the page the keyboard.
    void clickIntoThePageOfAnotherWindow()
    {
        Record record;
        PageWindow page(record);
        QWidget other;
        page.window.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());

        click(page.control->page(), QPoint(10, 10));
        QTRY_VERIFY(page.control->uiActive());
        QTRY_COMPARE(GetFocus(), page.control->page());
        QCOMPARE(page.window.focusWidget(), page.host);
    }

    // A click on another control of the window while the page has the focus takes it from the
    // page: the control lets go and the clicked control has the focus.
    void clickOnAControlTakesTheFocusFromThePage()
    {
        Record record;
        PageWindow page(record);
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        click(page.control->page(), QPoint(10, 10));
        QTRY_VERIFY(page.control->uiActive());
        QTRY_COMPARE(GetFocus(), page.control->page());

        click(page.frame(), page.after->geometry().center());
        QTRY_COMPARE(QApplication::focusWidget(), page.after);
        QVERIFY(!page.control->uiActive());
        QCOMPARE(GetFocus(), page.frame());
        // A click back into the page gives it the focus again.
        click(page.control->page(), QPoint(10, 10));
        QTRY_VERIFY(page.control->uiActive());
        QTRY_COMPARE(GetFocus(), page.control->page());
        QCOMPARE(page.window.focusWidget(), page.host);
    }

    // The active object the control handed over is held while it is active and let go with
    // the control: nothing of the stand-in is held once the host is gone.
    void activeObjectIsHeldAndLetGo()
    {
        Record record;
        auto *page = new PageWindow(record);
        StandInControl *control = page->control;
        control->AddRef();
        page->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page->window));
        const ULONG before = control->references();
        click(control->page(), QPoint(10, 10));
        QTRY_VERIFY(control->uiActive());
        QVERIFY(control->references() > before);
        delete page;
        QCOMPARE(control->references(), ULONG(1));
        control->Release();
    }

    // A control that cannot be made is a Failure that says why, in the system's words, and
    // leaves nothing in the window.
    void controlThatCannotBeMadeIsAFailure_data()
    {
        QTest::addColumn<HRESULT>("made");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<QString>("code");
        QTest::newRow("not registered") << REGDB_E_CLASSNOTREG << true << u"0x80040154"_s;
        QTest::newRow("no IWebBrowser2") << S_OK << false << u"0x80004002"_s;
    }
    void controlThatCannotBeMadeIsAFailure()
    {
        QFETCH(HRESULT, made);
        QFETCH(bool, browser);
        QFETCH(QString, code);
        Record record;
        record.browser = browser;
        auto *control = new StandInControl(record);
        QWidget window;
        const auto make = [&](IOleObject **out) {
            *out = nullptr;
            if (FAILED(made)) return made;
            control->AddRef();
            *out = control;
            return S_OK;
        };
        try {
            WebBrowserControl view(&window, make);
            QFAIL("no failure");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().startsWith(u"网页控件（WebBrowser）无法创建："_s),
                     qPrintable(failure.message()));
            QVERIFY2(failure.message().contains(code), qPrintable(failure.message()));
        }
        QVERIFY(window.findChildren<QWidget *>().isEmpty());
        QCOMPARE(control->references(), ULONG(1));
        control->Release();
    }

    // A Navigate the control refuses is a Failure with the address and the system's reason;
    // the control takes the next address all the same.
    void navigateThatFailsIsAFailure()
    {
        Record record;
        auto *control = new StandInControl(record);
        QWidget window;
        auto browser = controlOn(&window, control);
        record.navigateAnswer = E_INVALIDARG;
        try {
            browser->navigate(u"127.0.0.1:6818/page.asp?id=7"_s);
            QFAIL("no failure");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().startsWith(
                         u"网页 http://127.0.0.1:6818/page.asp?id=7 无法打开："_s),
                     qPrintable(failure.message()));
            QVERIFY2(failure.message().contains(u"0x80070057"_s), qPrintable(failure.message()));
        }
        record.navigateAnswer = S_OK;
        browser->navigate(u"http://127.0.0.1:6818/next.asp"_s);
        QCOMPARE(record.navigations, (QStringList{u"http://127.0.0.1:6818/page.asp?id=7"_s,
                                                  u"http://127.0.0.1:6818/next.asp"_s}));
        QCOMPARE(browser->url(), u"http://127.0.0.1:6818/next.asp"_s);
        browser.reset();
        control->Release();
    }

    // A page's alert and confirm reach the window's handler through the site, the first box
    // without the check box and the later ones with it; once ticked, the page's boxes are
    // dropped (an alert not shown, a confirm answered Cancel) until the window navigates.
    void scriptBoxesGoThroughTheGate()
    {
        Record record;
        auto *control = new StandInControl(record);
        QWidget window;
        auto browser = controlOn(&window, control);
        BoxAnswers answers;
        browser->setScriptBoxHandler(answers.handler());
        browser->navigate(u"http://127.0.0.1:6818/page.asp"_s);

        answers.answers = {{false, {}, false}, {true, {}, true}};
        Message m = showMessage(control, u"删除这一行？"_s, kConfirm);
        QCOMPARE(m.hr, S_OK);
        QCOMPARE(m.result, LRESULT(IDCANCEL));
        m = showMessage(control, u"已保存"_s, kAlert);
        QCOMPARE(m.hr, S_OK);
        QCOMPARE(m.result, LRESULT(IDOK));
        QCOMPARE(answers.shown.size(), 2);
        QCOMPARE(answers.shown[0].kind, ScriptBox::Kind::Confirm);
        QCOMPARE(answers.shown[0].text, u"删除这一行？"_s);
        QCOMPARE(answers.shown[0].origin, u"http://127.0.0.1:6818"_s);
        QVERIFY(!answers.shown[0].offersStop);
        QCOMPARE(answers.shown[1].kind, ScriptBox::Kind::Alert);
        QCOMPARE(answers.shown[1].text, u"已保存"_s);
        QVERIFY(answers.shown[1].offersStop);

        // Ticked: the page's boxes are answered without being shown.
        for (int i = 0; i < 3; ++i) {
            m = showMessage(control, u"again"_s, kConfirm);
            QCOMPARE(m.hr, S_OK);
            QCOMPARE(m.result, LRESULT(IDCANCEL));
            m = showMessage(control, u"again"_s, kAlert);
            QCOMPARE(m.hr, S_OK);
            QCOMPARE(m.result, LRESULT(IDOK));
        }
        QCOMPARE(answers.shown.size(), 2);

        // The window's navigation: the next page's first box again, without the check box.
        browser->navigate(u"http://127.0.0.1:6818/next.asp"_s);
        m = showMessage(control, u"确定？"_s, kConfirm);
        QCOMPARE(m.hr, S_OK);
        QCOMPARE(m.result, LRESULT(IDOK));
        QCOMPARE(answers.shown.size(), 3);
        QCOMPARE(answers.shown[2].kind, ScriptBox::Kind::Confirm);
        QVERIFY(!answers.shown[2].offersStop);
        browser.reset();
        control->Release();
    }

    // While silent, and without a handler, no box is shown and the control shows none of its
    // own: an alert is passed over, a confirm answered Cancel.
    void silentOrWithoutHandlerDropsTheBoxes_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("silent") << true;
        QTest::newRow("no handler") << false;
    }
    void silentOrWithoutHandlerDropsTheBoxes()
    {
        QFETCH(bool, silent);
        Record record;
        auto *control = new StandInControl(record);
        QWidget window;
        auto browser = controlOn(&window, control);
        BoxAnswers answers;
        if (silent) {
            browser->setScriptBoxHandler(answers.handler());
            browser->setSilent(true);
        }
        browser->navigate(u"http://127.0.0.1:6818/page.asp"_s);
        for (int i = 0; i < 2; ++i) {
            Message m = showMessage(control, u"确定？"_s, kConfirm);
            QCOMPARE(m.hr, S_OK);
            QCOMPARE(m.result, LRESULT(IDCANCEL));
            m = showMessage(control, u"注意"_s, kAlert);
            QCOMPARE(m.hr, S_OK);
            QCOMPARE(m.result, LRESULT(IDOK));
        }
        QVERIFY(answers.shown.isEmpty());
        if (silent) {
            // Dropped boxes were not counted: the first box shown has no check box.
            browser->setSilent(false);
            QCOMPARE(showMessage(control, u"注意"_s, kAlert).hr, S_OK);
            QCOMPARE(answers.shown.size(), 1);
            QVERIFY(!answers.shown[0].offersStop);
        }
        browser.reset();
        control->Release();
    }

    // The control's other questions (yes/no and the like) stay its own and count for nothing.
    void otherMessagesStayTheControls()
    {
        Record record;
        auto *control = new StandInControl(record);
        QWidget window;
        auto browser = controlOn(&window, control);
        BoxAnswers answers;
        browser->setScriptBoxHandler(answers.handler());
        browser->navigate(u"http://127.0.0.1:6818/page.asp"_s);
        for (DWORD type :
             {DWORD(MB_YESNO | MB_ICONWARNING), DWORD(MB_YESNOCANCEL), DWORD(MB_RETRYCANCEL)}) {
            QCOMPARE(showMessage(control, u"继续？"_s, type).hr, S_FALSE);
        }
        QVERIFY(answers.shown.isEmpty());
        QCOMPARE(showMessage(control, u"注意"_s, kAlert).hr, S_OK);
        QCOMPARE(answers.shown.size(), 1);
        QVERIFY(!answers.shown[0].offersStop);
        browser.reset();
        control->Release();
    }

    // The page's own navigation lifts the stop only right after the user's click or key in
    // the page, and only in the page itself, not in a frame; the input is spent either way.
    void userNavigationLiftsTheStop_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<bool>("lifted");
        QTest::newRow("click, then the page navigates") << u"click"_s << false << true;
        QTest::newRow("key, then the page navigates") << u"key"_s << false << true;
        QTest::newRow("the page navigates by itself") << u"none"_s << false << false;
        QTest::newRow("click, then a frame navigates") << u"click"_s << true << false;
    }
    void userNavigationLiftsTheStop()
    {
        QFETCH(QString, input);
        QFETCH(bool, frame);
        QFETCH(bool, lifted);
        Record record;
        PageWindow page(record);
        BoxAnswers answers;
        page.browser->setScriptBoxHandler(answers.handler());
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        page.browser->navigate(u"http://127.0.0.1:6818/page.asp"_s);
        stopThePagesBoxes(page.control, answers);
        if (QTest::currentTestFailed()) return;

        if (input == u"click"_s) {
            click(page.control->page(), QPoint(10, 10));
            QTRY_VERIFY(page.control->uiActive());
        } else {
            // The page takes the keyboard itself: no input of the user's so far.
            page.control->takeFocus();
            QVERIFY(page.control->uiActive());
        }
        if (input == u"key"_s) {
            post(page.control->page(), WM_KEYDOWN, VK_RIGHT);
            QTRY_COMPARE(record.accelerators, (QList<Key>{{WM_KEYDOWN, VK_RIGHT}}));
        }
        Record frameRecord;
        auto *frameObject = new StandInControl(frameRecord);
        beforeNavigate(page.control, frame ? dispatchOf(frameObject) : dispatchOf(page.control),
                       u"http://127.0.0.1:6818/list.asp"_s);
        frameObject->Release();
        if (QTest::currentTestFailed()) return;
        QCOMPARE(showMessage(page.control, u"四"_s, kAlert).hr, S_OK);
        QCOMPARE(answers.shown.size(), lifted ? 1 : 0);
        if (lifted) QVERIFY(!answers.shown[0].offersStop);
        // Without new input the page's next navigation changes nothing.
        beforeNavigate(page.control, dispatchOf(page.control), u"http://127.0.0.1:6818/x.asp"_s);
        QCOMPARE(showMessage(page.control, u"五"_s, kAlert).hr, S_OK);
        QCOMPARE(answers.shown.size(), lifted ? 2 : 0);
    }

    // What the window loads for a page's new-window request, through its handler or in the
    // view itself, is the page's doing: the page's boxes stay stopped.
    void newWindowLoadsLiftNothing_data()
    {
        QTest::addColumn<bool>("processed");
        QTest::newRow("the handler loads it") << true;
        QTest::newRow("the view loads it") << false;
    }
    void newWindowLoadsLiftNothing()
    {
        QFETCH(bool, processed);
        Record record;
        auto *control = new StandInControl(record);
        QWidget window;
        auto browser = controlOn(&window, control);
        BoxAnswers answers;
        browser->setScriptBoxHandler(answers.handler());
        BrowserControl *self = browser.get();
        browser->setNewWindowHandler([self, processed](NewWindowRequest &request) {
            if (!processed) return;
            self->navigate(request.url);
            request.processed = true;
        });
        browser->navigate(u"http://127.0.0.1:6818/page.asp"_s);
        stopThePagesBoxes(control, answers);
        if (QTest::currentTestFailed()) return;

        const QString popUp = u"http://127.0.0.1:6818/popup.asp"_s;
        newWindow(control, popUp);
        if (QTest::currentTestFailed()) return;
        QTRY_COMPARE(record.navigations.last(), popUp);
        QCOMPARE(record.navigations.size(), 2);
        QCOMPARE(showMessage(control, u"弹出"_s, kAlert).hr, S_OK);
        QVERIFY(answers.shown.isEmpty());
        // The window's own navigation still lifts it.
        browser->navigate(u"http://127.0.0.1:6818/page.asp"_s);
        QCOMPARE(showMessage(control, u"弹出"_s, kAlert).hr, S_OK);
        QCOMPARE(answers.shown.size(), 1);
        browser.reset();
        control->Release();
    }

    // The first page sets this program's document mode for the current user, and only its own:
    // another program's value stays, and so does a value someone set for this program.
    void documentModeIsSetForThisProgramOnly()
    {
        const QString self = programFileName();
        QCOMPARE(self, u"tst_webbrowserkeys.exe"_s);
        const QString other = u"siteclient-test-other.exe"_s;
        RegistryKey key;
        QVERIFY(key.open());
        key.remove(self);
        QVERIFY(key.write(other, 7000));
        const QMap<QString, DWORD> others = key.values(self);

        {
            QWidget window;
            auto browser = createBrowserControl(&window);
            QVERIFY(browserModuleLoaded());
        }
        QCOMPARE(key.read(self), std::optional<DWORD>(11000));
        QCOMPARE(key.values(self), others);

        QVERIFY(key.write(self, 8000));
        {
            QWidget window;
            auto browser = createBrowserControl(&window);
        }
        QCOMPARE(key.read(self), std::optional<DWORD>(8000));
        QCOMPARE(key.values(self), others);
        key.remove(self);
        key.remove(other);
    }
};

int main(int argc, char *argv[])
{
    // Real windows: the keys go to them as they do on Windows.
    QList<char *> args(argv, argv + argc);
    char platform[] = "-platform";
    char windowsPlatform[] = "windows";
    args << platform << windowsPlatform;
    int count = int(args.size());
    args << nullptr;
    QApplication app(count, args.data());
    TestWebBrowserKeys tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_webbrowserkeys.moc"
