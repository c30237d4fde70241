// Titles played one after another leave nothing of the media framework behind: the tag lists the
// framework posts with every title (container, codecs, bit rates) are given back once read, so
// the number alive does not grow with the titles played. The framework's own leak tracer notes
// them; it is asked through the framework's functions, looked up by name, so that the test
// builds without the framework's headers.
#include "players/MediaPlayer.h"
#include "support/Fixtures.h"
#include "support/MediaServer.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include <dlfcn.h>

namespace {

void *function(const char *library, const char *name)
{
    void *handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    return handle ? dlsym(handle, name) : nullptr;
}

// The framework's leak tracer, asked by its action signals: "activity-start-tracking" begins
// to note the tag lists made and freed, "activity-get-checkpoint" hands over those noted since
// the last checkpoint (by type and address: it holds none of them).
class TagListWatch
{
public:
    TagListWatch()
    {
        const char *gst = "libgstreamer-1.0.so.0";
        const char *gobject = "libgobject-2.0.so.0";
        m_tracers = reinterpret_cast<Tracers>(function(gst, "gst_tracing_get_active_tracers"));
        m_typeName = reinterpret_cast<TypeName>(function(gobject, "g_type_name_from_instance"));
        m_emit = reinterpret_cast<Emit>(function(gobject, "g_signal_emit_by_name"));
        m_getValue = reinterpret_cast<GetValue>(function(gst, "gst_structure_get_value"));
        m_listSize = reinterpret_cast<ListSize>(function(gst, "gst_value_list_get_size"));
        m_freeStructure = reinterpret_cast<Free>(function(gst, "gst_structure_free"));
        m_unref = reinterpret_cast<Free>(function(gst, "gst_object_unref"));
        m_freeList = reinterpret_cast<FreeList>(function("libglib-2.0.so.0", "g_list_free_full"));
    }
    // False when the framework's leak tracer is not there.
    bool start()
    {
        if (!m_tracers || !m_typeName || !m_emit || !m_getValue || !m_listSize ||
            !m_freeStructure || !m_unref || !m_freeList)
            return false;
        struct Node
        {
            void *data;
            Node *next;
            Node *prev;
        };
        // The framework keeps its tracers as long as it runs: the references handed out here
        // go back at once.
        Node *active = static_cast<Node *>(m_tracers());
        for (Node *n = active; n; n = n->next) {
            if (qstrcmp(m_typeName(n->data), "GstLeaksTracer") == 0) m_tracer = n->data;
        }
        m_freeList(active, m_unref);
        if (!m_tracer) return false;
        m_emit(m_tracer, "activity-start-tracking");
        return true;
    }
    // Tag lists made and not freed since start(), counted up to now.
    int kept()
    {
        void *checkpoint = nullptr;
        m_emit(m_tracer, "activity-get-checkpoint", &checkpoint);
        if (!checkpoint) return m_kept;
        const auto size = [&](const char *field) {
            const void *list = m_getValue(checkpoint, field);
            return list ? static_cast<int>(m_listSize(list)) : 0;
        };
        m_kept += size("objects-created-list") - size("objects-removed-list");
        m_freeStructure(checkpoint);
        return m_kept;
    }

private:
    using Tracers = void *(*)();
    using TypeName = const char *(*)(void *);
    using Emit = void (*)(void *, const char *, ...);
    using GetValue = const void *(*)(void *, const char *);
    using ListSize = unsigned (*)(const void *);
    using Free = void (*)(void *);
    using FreeList = void (*)(void *, void (*)(void *));
    Tracers m_tracers;
    TypeName m_typeName;
    Emit m_emit;
    GetValue m_getValue;
    ListSize m_listSize;
    Free m_freeStructure;
    Free m_unref;
    FreeList m_freeList;
    void *m_tracer = nullptr;
    int m_kept = 0;
};

} // namespace
#endif

using namespace site;
using namespace site::test;

class TestTitleMemory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Read when the framework starts, which is with the first player.
        qputenv("GST_TRACERS", "leaks(filters=GstTagList,check-refs=false)");
    }

    void tagListsDoNotGrowWithTheTitles()
    {
#ifndef Q_OS_LINUX
        QSKIP("counts the GStreamer framework's tag lists");
#else
        const QString data = qEnvironmentVariable("SITE_TESTDATA");
        MediaServer server;
        server.files.insert(QStringLiteral("/a.mp4"),
                            readFile(data + QStringLiteral("/short.mp4")));
        QtMediaPlayer player;
        const auto play = [&](const QString &address) {
            player.setUrl(address);
            return QTest::qWaitFor([&] { return player.titlePlayed(); }, 20000);
        };
        const QStringList titles = {server.base() + QStringLiteral("/a.mp4"),
                                    data + QStringLiteral("/short.mp3")};
        for (const QString &title : titles)
            QVERIFY(play(title));
        TagListWatch watch;
        QVERIFY2(watch.start(), "the framework's leak tracer is not running");

        const int rounds = 3;
        for (int round = 0; round < rounds; ++round) {
            for (const QString &title : titles)
                QVERIFY(play(title));
        }
        // The same kind of title is playing as when the watch began, with as many lists; each
        // title makes several, none of which may stay.
        const int played = rounds * int(titles.size());
        QTRY_VERIFY2_WITH_TIMEOUT(
            watch.kept() < played,
            qPrintable(
                QStringLiteral("%1 tag lists kept over %2 titles").arg(watch.kept()).arg(played)),
            10000);
#endif
    }
};

QTEST_MAIN(TestTitleMemory)
#include "tst_titlememory.moc"
