// Saves runs into a history file in a loop, as an instance of the program would, and prints the
// number of each run once its transaction has committed: zlv-history-child FILE TAG COUNT.
#include "history/HistoryStore.h"
#include "support/HistoryFile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 64;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLatin1(argv[3]).toInt();
    HistoryStore store(path, QStringLiteral("child"));
    for (int i = 0; i < count; ++i) {
        const qint64 id = store.save(sampleRun(i, tag));
        if (id == 0) {
            std::printf("fault %s\n", store.faultText().toLocal8Bit().constData());
            return 2;
        }
        std::printf("%lld\n", static_cast<long long>(id));
        std::fflush(stdout);
    }
    return 0;
}
