// Walks every window the registry knows and checks what a screen reader is told: each box,
// combo box, check box and the like is named by its label (a check box by its caption), every
// button has a name that says something even when its caption is a symbol, and object names are
// unique within a window. Windows added later are walked too, as they register themselves.

#include "catalogue/ConnectionString.h"
#include "platform/BrowserControl.h"
#include "platform/SiteWindow.h"
#include "app/Windows.h"
#include "support/Fixtures.h"
#include "support/PageSite.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace site;
using namespace site::test;

namespace {

QString spokenName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QString plain(QString text)
{
    text.remove(QRegularExpression(u"&(?!&)"_s));
    return text.trimmed();
}

bool saysSomething(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The parts of a combo or spin box (its line edit) belong to it and are not controls of the form.
bool isPartOfAnotherControl(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) ||
            qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    }
    return false;
}

bool isInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QCheckBox *>(w) ||
           qobject_cast<const QRadioButton *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) ||
           (qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w));
}

QString describe(const QWidget *w)
{
    return u"%1 %2"_s.arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// Everything wrong with one window, one line each.
QStringList problems(QWidget *window)
{
    QStringList found;
    QHash<QString, int> names;
    for (QObject *o : window->findChildren<QObject *>()) {
        const QString name = o->objectName();
        if (!name.isEmpty() && !name.startsWith(u"qt_"_s)) ++names[name];
    }
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() > 1)
            found << u"object name %1 used %2 times"_s.arg(it.key()).arg(it.value());
    }

    QHash<QWidget *, QLabel *> labelOf;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (l->buddy()) labelOf.insert(l->buddy(), l);
    }
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (isPartOfAnotherControl(w)) continue;
        const QString spoken = spokenName(w);
        const auto *button = qobject_cast<QAbstractButton *>(w);
        if (isInput(w)) {
            QString expected;
            if (QLabel *label = labelOf.value(w))
                expected = plain(label->text());
            else if (button)
                expected = plain(button->text());
            if (spoken.isEmpty())
                found << u"%1 has no accessible name"_s.arg(describe(w));
            else if (!expected.isEmpty() && spoken != expected)
                found << u"%1 is named \"%2\", its label says \"%3\""_s.arg(describe(w), spoken,
                                                                            expected);
        } else if (button) {
            if (!saysSomething(spoken))
                found << u"button %1 (caption \"%2\") is named \"%3\""_s.arg(
                    describe(w), button->text(), spoken);
        }
    }
    return found;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowSpeaks()
    {
        // Every page and play source is a loopback server of the test's own.
        PageServer server;
        const QString host = server.host();
        CatalogueFixture cat;
        cat.setClassLink(5001, {}, 1387, host);
        cat.setTvIp(host);
        cat.addArticle(u"测试视频"_s, u"a.mp4"_s, host, u"2024-01-01"_s);
        TestContext t(cat.folder());
        AppContext &ctx = *t.ctx;
        t.writeSettings("127.0.0.1|" + server.base().toUtf8() + "|" + host.toUtf8() +
                        "|me|||127.0.0.1\r\n");
        ctx.state.serverAddress = u"127.0.0.1"_s;
        ctx.state.siteHost = host;
        ctx.state.mediaBaseUrl = server.base();
        ctx.state.dataServerHost = u"127.0.0.1"_s;
        ctx.catalogue.open(catalogueConnectionString(u"127.0.0.1"_s, QString()), ctx.backend());
        registerWindows(ctx);

        const QStringList names = ctx.windows.names();
        QVERIFY(names.contains(WindowName::Settings));
        QStringList report;
        for (const QString &name : names) {
            // A window whose Load needs what the fixture lacks (a page module, the server-data
            // database) is walked as built, without its Load.
            std::unique_ptr<SiteWindow> unloaded;
            SiteWindow *w = nullptr;
            try {
                w = ctx.windows.show(name);
            } catch (const std::exception &) {
            }
            if (!w) {
                unloaded = ctx.windows.build(name);
                w = unloaded.get();
                w->show();
            }
            QVERIFY(w);
            for (const QString &p : problems(w))
                report << name + u": "_s + p;
            ctx.windows.closeAll();
        }
        QVERIFY2(report.isEmpty(), qPrintable(report.join(u'\n')));
    }

    // The walk itself finds each kind of fault.
    void walkFindsFaults()
    {
        QWidget w;
        auto *label = new QLabel(u"名称"_s, &w);
        auto *box = new QLineEdit(u"value"_s, &w);
        label->setBuddy(box);
        box->setAccessibleName(u"别的"_s);
        auto *combo = new QComboBox(&w);
        combo->setObjectName(u"Text1"_s);
        box->setObjectName(u"Text1"_s);
        auto *next = new QPushButton(u">>"_s, &w);
        next->setObjectName(u"Command1"_s);
        const QStringList p = problems(&w);
        QCOMPARE(p.size(), 4);
        QVERIFY(p.join(u'\n').contains(u"object name Text1 used 2 times"_s));
        QVERIFY(p.join(u'\n').contains(u"its label says \"名称\""_s));
        QVERIFY(p.join(u'\n').contains(u"QComboBox Text1 has no accessible name"_s));
        QVERIFY(p.join(u'\n').contains(u"Command1 (caption \">>\")"_s));
    }
};

SITE_BROWSER_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
