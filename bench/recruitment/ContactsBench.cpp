// An address book of 5,000 vCard contacts with numbers written every which way: the file read, every card
// parsed, every number normalised, the invitable contacts sorted and indexed in Norwegian section order.
// This runs on the main thread when the member grants access; the aim is at most 100 ms.
#include "app/recruitment/ContactList.h"
#include "platform/devices/VCardReader.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace vk {
namespace {

struct Book
{
    QTemporaryDir dir;
    QString path;

    Book()
    {
        const QStringList first { "Kari", "Ola", "Åse", "Øystein", "Ærlig", "anne", "Jonas", "Siri", "Lars",
            "Ingrid", "Emil", "Nora", "Håkon", "Sofie", "Per", "Zara", "" };
        const QStringList last { "Nordmann", "Hansen", "Berg", "Lie", "Dahl", "Haugen", "Bakke", "" };
        const QStringList forms { "+47 %1 %2 %3", "0047%1%2%3", "%1 %2 %3", "(+47) %1-%2-%3",
            "+46 70%1%2%3" };
        QRandomGenerator random(11);
        QByteArray text;
        for (int i = 0; i < 5000; ++i) {
            const QString given = first[random.bounded(first.size())];
            const QString family = last[random.bounded(last.size())];
            text += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
            text += QStringLiteral("N:%1;%2;;;\r\nFN:%2 %1\r\n").arg(family, given).toUtf8();
            const int numbers = 1 + int(random.bounded(3));
            for (int n = 0; n < numbers; ++n) {
                const QString lead = QString::number(random.bounded(2) ? 9 : (random.bounded(2) ? 4 : 2));
                const QString number = forms[random.bounded(forms.size())]
                                           .arg(lead + QString::number(10 + random.bounded(90)))
                                           .arg(random.bounded(100), 2, 10, QLatin1Char('0'))
                                           .arg(random.bounded(1000), 3, 10, QLatin1Char('0'));
                text += QStringLiteral("TEL;TYPE=%1:%2\r\n").arg(n == 0 ? "CELL" : "HOME", number).toUtf8();
            }
            text += "END:VCARD\r\n";
        }
        path = dir.filePath(QStringLiteral("kontakter.vcf"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
};

void ReadNormaliseSortIndex(benchmark::State &state)
{
    static Book book;
    qsizetype invitable = 0;
    for (auto _ : state) {
        QFile file(book.path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the address book");
        const ContactList list(VCardReader::read(file.readAll()));
        invitable = list.people().size();
        benchmark::DoNotOptimize(list.sectionKeys());
    }
    state.counters["invitable"] = double(invitable);
}
BENCHMARK(ReadNormaliseSortIndex)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vk

BENCHMARK_MAIN();
