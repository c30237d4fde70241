// Writes the demo site: siteclient-demo-gen [--articles N] OUT
#include "DemoSite.h"

#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

// Returns the exit code for a bad command line, so that main can print the help and leave in one
// statement.
int usage()
{
    std::fprintf(stderr,
                 "usage: siteclient-demo-gen [--articles N] OUT\n"
                 "  Writes the demo site (catalogue, drive_c, siteclient.ini, www) into OUT.\n"
                 "  --articles N  adds N more TV videos, for benchmarks.\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString out;
    int extra = 0;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // As the last argument, --articles has no value and falls through to the next branch,
        // which rejects it as an unknown option.
        if (a == QLatin1String("--articles") && i + 1 < args.size()) {
            bool ok = false;
            extra = args.at(++i).toInt(&ok);
            if (!ok || extra < 0) return usage();
        } else if (a.startsWith(QLatin1Char('-')) || !out.isEmpty()) {
            // A second folder is refused as well.
            return usage();
        } else {
            out = a;
        }
    }
    if (out.isEmpty()) return usage();

    try {
        // A relative OUT is resolved against the working directory. Exit code 1 means writing
        // failed, 2 a wrong call.
        demo::writeSite(QDir(out).absolutePath(), extra);
    } catch (const site::Failure &e) {
        std::fprintf(stderr, "siteclient-demo-gen: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
