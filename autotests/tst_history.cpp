// The results history: every record the report form adds and every record of an
// older report file, kept in SQLite or in PostgreSQL. Each case runs against both,
// through the same code: a fresh SQLite file in a temporary folder, and a fresh
// database of a throw-away PostgreSQL server that this program starts.

#include "console/record/benchrecord.h"
#include "console/record/relaycatalogue.h"
#include "pgserver.h"
#include "platform/prompts.h"
#include "privatetmpfs.h"
#include "programs.h"
#include "ptybench.h"
#include "reports/history/exporters.h"
#include "reports/history/historystore.h"
#include "reports/history/historywindow.h"
#include "reports/history/journal.h"
#include "reports/history/recorditems.h"
#include "reports/history/reportimport.h"
#include "reports/history/routinepdf.h"
#include "reports/reportfile.h"
#include "reports/reportform.h"
#include "testfiles.h"
#include "watchedpipe.h"

#include <QComboBox>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QValueAxis>

#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using history::RelayEntry;

namespace {

const QStringList Backends{u"sqlite"_s, u"postgresql"_s};

// A relay of QN1 (style code 2, 54 lines) or QL1 (4, 30 lines) as its form records
// it: verdicts, typed values and the fields filled from the bench record.
BenchRecord relay(int style, int serial, float coil)
{
    BenchRecord r;
    r.StyleCode = qint16(style);
    r.RelayID = u"%1/22DAB"_s.arg(serial, 4, 10, QLatin1Char('0'));
    r.CoilResistance1 = coil;
    r.PickUpVoltage = 16.25f;
    r.DropAwayVoltage = 4.1f;
    r.ContactRes[3] = 3;
    r.ContactRes[12] = 16;
    r.NOSequence = r.NCSequence = u"ABCDF"_s;
    const QStringList items = style == 2
        ? QStringList{u"OK"_s, u"500"_s, u"50"_s, u"50"_s, u"40"_s, u"Not OK"_s, {}, u"25"_s, u"26"_s, u"27"_s,
                      u"OK"_s, u"OK"_s, u"3.0"_s, u"16.0"_s}
        : QStringList{QString::number(coil, 'f', 1).replace(u'.', QLocale().decimalPoint()), u"98.8"_s, u"500"_s,
                      u"OK"_s, u"16.25"_s, u"4.10"_s, u"Not OK"_s, u"3.0"_s, u"16.0"_s, u"50"_s, u"50"_s, u"40"_s,
                      u"OK"_s, u"ABDEG"_s, u"25"_s, u"26"_s, u"27"_s, u"OK"_s, u"OK"_s};
    r.ReportItems[1] = r.RelayID;
    for (int k = 0; k < items.size(); ++k)
        r.ReportItems[std::size_t(k + 2)] = items[k];
    return r;
}

QByteArray relays(int style, int count, float firstCoil = 1030, float step = 10)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += reports::formatRecord(relay(style, i + 1, firstCoil + float(i) * step));
    return out;
}

// A relay as the history reads it back from its record in a report file.
RelayEntry entryOf(int style, int serial, float coil)
{
    QStringList lines = QString::fromLatin1(reports::formatRecord(relay(style, serial, coil))).split(u"\r\n"_s);
    lines.removeLast();
    return history::entryFromLines(style, lines);
}

// Lines of history.pending for the QL1 relays first .. first + count - 1, as the
// journal keeps them; contactUnit: the contact resistances' unit a bench before the
// units were corrected wrote there.
QByteArray pendingLines(int first, int count, const QString &contactUnit = {})
{
    QByteArray out;
    for (int serial = first; serial < first + count; ++serial) {
        RelayEntry e = entryOf(4, serial, 1000);
        for (history::Item &item : e.items) {
            if (!contactUnit.isEmpty() && item.name.startsWith(u"contact_resistance_"_s))
                item.unit = contactUnit;
        }
        e.recordedAt = QDateTime::currentDateTimeUtc();
        e.host = u"bench-7"_s;
        e.reportFile = u"/bench/Batch.csv"_s;
        e.recordIndex = serial - 1;
        e.source = u"form"_s;
        out += QJsonDocument(history::toJson(e)).toJson(QJsonDocument::Compact) + '\n';
    }
    return out;
}

// The file of report file lines with line number line (from 1) in place of the old.
QByteArray withLine(const QByteArray &lines, int line, const QByteArray &text)
{
    QList<QByteArray> split = lines.split('\n');
    split[line - 1] = text + '\r';
    return split.join('\n');
}

QList<RelayEntry> storedIn(const QString &url)
{
    history::Store store(*history::Location::parse(url), u"test-reader"_s);
    QList<RelayEntry> out;
    if (!store.forEach({}, [&out](const RelayEntry &e) { out << e; }))
        qWarning() << store.error();
    return out;
}

history::Filter byRelayId(const QString &text)
{
    history::Filter filter;
    filter.relayIdText = text;
    return filter;
}

// "name=text|number|unit" of an item, to compare with a row.
QString described(const RelayEntry &e, const QString &name)
{
    const history::Item *item = e.item(name);
    if (!item)
        return name + u"=<none>"_s;
    return u"%1=%2|%3|%4"_s.arg(name, item->text, item->number ? QString::number(*item->number) : QString(), item->unit);
}

// The text of a PDF as pdftotext reads it.
QString pdfText(const QString &pdf, const QStringList &options = {})
{
    QProcess text;
    text.start(u"pdftotext"_s, options + QStringList{pdf, u"-"_s});
    if (!text.waitForFinished())
        return u"<pdftotext (poppler-utils) is needed>"_s;
    return QString::fromUtf8(text.readAllStandardOutput());
}

// Waits for the long work the window started to end; whether it went well.
bool finished(history::HistoryWindow &window, bool started)
{
    QSignalSpy done(&window, &history::HistoryWindow::taskFinished);
    // A liveness bound only: a printout under the sanitizers, on a busy machine, is slow.
    const bool ok = started && (!done.isEmpty() || done.wait(180000)) && done.last().first().toBool();
    if (!ok)
        qWarning("the window's work did not succeed: %s", qPrintable(window.lblStatus->text()));
    return ok;
}

// The program run as a script where there is no display, to its end (killed after
// 30 s: a read without end): its exit code, -1 when killed, and what it said on
// standard output and error. history: QUILLMARK_HISTORY, when given.
std::pair<int, QString> runScript(const QStringList &arguments, const QString &folder, const QString &history = {})
{
    QProcessEnvironment environment = noDisplay();
    environment.remove(u"QUILLMARK_HISTORY"_s);
    if (!history.isEmpty())
        environment.insert(u"QUILLMARK_HISTORY"_s, history);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    program.start(QStringLiteral(QUILLMARK_PROGRAM), arguments);
    if (!program.waitForFinished(30000))
        program.kill();
    program.waitForFinished();
    const int exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    return {exitCode, QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError())};
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

    PgServer m_pg;
    std::unique_ptr<QTemporaryDir> m_dir;
    platform::RecordedPrompts m_prompts;

    QString at(const QString &name) const { return m_dir->filePath(name); }
    platform::StartupFolder startupFolder() const { return platform::StartupFolder(m_dir->path()); }

    // An empty history of backend; the SQLite file lies in the folder "db".
    QString newHistory(const QString &backend)
    {
        if (backend == "postgresql"_L1)
            return m_pg.newDatabase();
        QDir(m_dir->path()).mkpath(u"db"_s);
        return u"sqlite:"_s + at(u"db/history.sqlite"_s);
    }

    // A server that stopped, or a history file whose folder went away; and back.
    void reach(const QString &backend, bool reachable)
    {
        if (backend == "postgresql"_L1)
            QCOMPARE(reachable ? m_pg.start() : m_pg.stop(), QString());
        else
            QVERIFY(QDir(m_dir->path()).rename(reachable ? u"db-away"_s : u"db"_s, reachable ? u"db"_s : u"db-away"_s));
    }

    void addBackendRows(const char *name, const std::function<void(QTestData &)> &rest)
    {
        for (const QString &backend : Backends)
            rest(QTest::newRow(qPrintable(backend + u": "_s + QLatin1String(name))) << backend);
    }
    // A case that runs once on each backend and has nothing else to vary.
    void backendRows(const char *name)
    {
        QTest::addColumn<QString>("backend");
        addBackendRows(name, [](QTestData &) {});
    }

    // Relays of style written to the report file name and imported into the history at url.
    bool imported(const QString &url, const QString &name, int style, int count)
    {
        writeFile(at(name), relays(style, count));
        history::Store store(*history::Location::parse(url), u"test-setup"_s);
        return history::importReportFile(store, at(name), style).ok;
    }

    // Relay serial of QL1, appended to Batch.csv in the temporary folder and handed to journal.
    void recordRelay(history::Journal &journal, int serial)
    {
        BenchRecord r = relay(4, serial, 1000);
        r.SaveFolder = m_dir->path() + u'/';
        const reports::AppendResult appended = reports::appendReportRecord(r, u"Batch.csv"_s);
        QVERIFY(appended.ok);
        journal.recordAppended(r, at(u"Batch.csv"_s), appended.recordIndex);
    }

private slots:
    void initTestCase()
    {
        // A child showing a file dialog, or filling a disk, needs no server.
        if (!qEnvironmentVariableIsSet("QUILLMARK_DIALOG_FOLDER") && !qEnvironmentVariableIsSet("QUILLMARK_FULL_DISK"))
            QCOMPARE(m_pg.start(), QString());
    }

    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_prompts.messages.clear();
    }

    // A report file is read as whole records of its style and each record kept
    // once, its items named and typed; a file of anything else is refused whole.
    void importsWholeRecordsOnce_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QByteArray>("content");  // "<none>": no file
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("items");  // of the first relay
        QTest::addColumn<QString>("key");        // coil, pick-up, drop-away, front, back, failed/total, variant
        const auto row = [this](const char *name, const char *style, const QByteArray &content, int records,
                                const char *error, const QStringList &items = {}, const char *key = "") {
            addBackendRows(name, [&](QTestData &d) {
                d << QString::fromLatin1(style) << content << records << QString::fromLatin1(error) << items
                  << QString::fromLatin1(key);
            });
        };
        row("QN1: two relays, the readings from their own lines", "QN1", relays(2, 2), 2, "",
            {u"coil_resistance=1030.0|1030|Ohms"_s, u"full_operate_voltage=16.25|16.25|V"_s,
             u"full_reverse_voltage=0.00|0|V"_s, u"hv_test=OK||"_s, u"non_bridging_test=Not OK||"_s,
             u"interlocking_code=ABCDF||"_s, u"insulation_resistance=500|500|MOhms"_s,
             u"contact_resistance_back=16.0|16|mOhms"_s, u"plating_thickness_heel_piece=27|27|mm"_s},
            "1030 16.25 V 4.1 V 3 16 1/4 1");
        row("QL1: three relays", "QL1", relays(4, 3), 3, "",
            {u"coil_resistance=1030.0|1030|Ohms"_s, u"coil_resistance_release=98.8|98.8|Ohms"_s,
             u"full_release_voltage=4.10|4.1|V"_s, u"interlocking_code=ABDEG||"_s, u"relay_id=0001/22DAB||"_s},
            "1030 16.25 V 4.1 V 3 16 1/5 0");
        row("QL1: 2,500 relays, past a thousand a batch", "QL1", relays(4, 2500), 2500, "",
            {u"coil_resistance=1030.0|1030|Ohms"_s, u"relay_id=0001/22DAB||"_s}, "1030 16.25 V 4.1 V 3 16 1/5 0");
        row("a QL1 file read as QN1", "QN1", relays(4, 3), 0, "does not hold whole QN1 records of 54 lines");
        // Records of the same length, every item a line off its meaning.
        row("a QL1 file read as QTA2", "QTA2", relays(4, 3), 0, "record 1, line 15 holds the interlocking code ABDEG of QL1");
        row("a QL1 file read as QECX61", "QECX61", relays(4, 1), 0, "line 15 holds the interlocking code ABDEG of QL1");
        row("a QN1 file read as QNA1", "QNA1", relays(2, 2), 0, "line 38 holds the interlocking code ABCDF of QN1");
        row("the last record cut off", "QL1", relays(4, 2) + "0003/2", 0, "the last one cut off");
        // Longer than the bench can use: refused before the rest of the line is read.
        row("a relay ID of 50 MB", "QL1", "<a relay ID of 50 MB in record 2>", 0,
            "in record 2, line 1 (Relay ID No.) runs past 4096 characters");
        row("a verdict of 65 characters", "QL1", withLine(relays(4, 2), 35, QByteArray(65, 'K')), 0,
            "in record 2, line 5 (HV Test at 1 KV, AC, 50Hz for 1 minuteCl. 21.a(iii) of BRS-935A) holds 65 "
            "characters");
        row("an empty file holds no relay", "QL1", "", 0, "");
        row("no file", "QL1", "<none>", 0, "cannot be read");
    }

    void importsWholeRecordsOnce()
    {
        QFETCH(QString, backend);
        QFETCH(QString, style);
        QFETCH(QByteArray, content);
        QFETCH(int, records);
        QFETCH(QString, error);
        const QString url = newHistory(backend), file = at(u"Batch 7.csv"_s);
        if (content.startsWith("<a relay ID of 50 MB"))
            content = withLine(relays(4, 2), 31, QByteArray(50 << 20, '7'));
        if (content != "<none>")
            writeFile(file, content);
        history::Store store(*history::Location::parse(url), u"test-import"_s);
        for (const int added : {records, 0}) {
            const history::ImportResult result = history::importReportFile(store, file, history::styleCodeOf(style));
            QVERIFY2(error.isEmpty() ? result.ok : result.error.contains(error), qPrintable(result.error));
            QCOMPARE(result.added, error.isEmpty() ? added : 0);
        }
        const QList<RelayEntry> kept = storedIn(url);
        QCOMPARE(kept.size(), records);
        for (int i = 0; i < records; ++i)
            QCOMPARE(kept[i].recordIndex, i);
        if (records == 0)
            return;
        const RelayEntry &first = kept.first();
        QFETCH(QStringList, items);
        for (const QString &expected : items)
            QCOMPARE(described(first, expected.section(u'=', 0, 0)), expected);
        const auto n = [](const std::optional<double> &v) { return v ? QString::number(*v) : u"-"_s; };
        const QStringList key{n(first.coilResistance), n(first.pickUp), first.pickUpUnit, n(first.dropAway),
                              first.dropAwayUnit, n(first.frontContact), n(first.backContact),
                              u"%1/%2"_s.arg(first.verdictsFailed).arg(first.verdictsTotal),
                              QString::number(first.contactVariant)};
        QTEST(key.join(u' '), "key");
        QCOMPARE(first.reportFile, QFileInfo(file).canonicalFilePath());
        QCOMPARE(first.source, u"import"_s);
    }

    // A name that is no report file, chosen in the window or given on the command
    // line, is refused at once with what it is: nothing waits on a pipe nobody writes
    // into, nor reads /dev/zero without end.
    void importOfWhatIsNotAFileIsRefused_data()
    {
        QTest::addColumn<QString>("file");  // "pipe", "folder" or a device
        QTest::addColumn<bool>("script");
        QTest::addColumn<QString>("said");
        for (const bool script : {false, true}) {
            const char *from = script ? "the command line" : "the window";
            QTest::addRow("a named pipe, from %s", from) << u"pipe"_s << script << u"it is a named pipe (FIFO), not a file"_s;
            QTest::addRow("/dev/zero, from %s", from) << u"/dev/zero"_s << script << u"it is a device, not a file"_s;
            QTest::addRow("a folder, from %s", from) << u"folder"_s << script << u"it is a folder, not a file"_s;
        }
    }

    void importOfWhatIsNotAFileIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(bool, script);
        const QString url = newHistory(u"sqlite"_s);
        std::optional<WatchedPipe> pipe;
        if (file == "pipe"_L1)
            pipe.emplace(file = at(u"kit.csv"_s));
        if (file == "folder"_L1)
            QVERIFY(QDir().mkpath(file = at(u"batch.csv"_s)));
        QString told;
        if (script) {
            const auto [exitCode, said] =
                runScript({u"--import-report"_s, file, u"--style"_s, u"QL1"_s, u"--history"_s, url}, m_dir->path());
            told = said;
            QVERIFY2(exitCode == 1 && told.count(u'\n') == 1, qPrintable(told));
        } else {
            history::HistoryWindow window(*history::Location::parse(url), m_prompts, startupFolder());
            window.cmbStyle->setCurrentIndex(4);
            QTRY_VERIFY(!window.busy());
            QSignalSpy done(&window, &history::HistoryWindow::taskFinished);
            QVERIFY(window.importReport(file));
            QVERIFY(done.wait(20000));
            told = window.lblStatus->text();
        }
        QFETCH(QString, said);
        QVERIFY2(told.contains(file + u" cannot be read: "_s + said), qPrintable(told));
        QVERIFY(!pipe || !pipe->waitedOn());
    }

    // Every quantity in the unit the kit or the operator measures it in, whatever
    // the form's caption says: from the bench record's table and the forms' fields.
    void unitsAreTheQuantities_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("caption");
        const auto row = [](const char *name, int style, const char *item, const char *unit, const char *caption) {
            QTest::newRow(name) << style << QString::fromLatin1(item) << QString::fromLatin1(unit)
                                << QString::fromUtf8(caption);
        };
        row("QN1 front contact", 2, "contact_resistance_front", "mOhms", "Front");
        row("QN1 coil", 2, "coil_resistance", "Ohms", "Coil Resistance Cl. 11.4 of BRS-930 at 20°C");
        row("QN1 full reverse voltage", 2, "full_reverse_voltage", "V", "Full Reverse Voltage");
        row("QNA1K pick-up current", 3, "pickup_current", "mA", "Pickup Current");
        row("QNA1K bounce", 3, "contact_bounce_time_back", "ms", "Contact Bounce Time Back");
        row("QL1 release coil", 4, "coil_resistance_release", "Ohms", "Release");
        row("QL1 back contact", 4, "contact_resistance_back", "mOhms", "Back");
        row("QECX61 drop-away current", 5, "drop_away_current", "mA", "Drop Away Current");
        row("QECX61 ECR voltage typed", 5, "ecr_v_drop_at_125", "V", "ECR-V drop at 125");
        row("QTA2 operate current", 6, "operate_current", "mA", "Operate Current");
        row("QTA2 release", 6, "release_percent", "% or mA", "% Release");
        row("QTA2 front contact", 6, "contact_resistance_front", "mOhms", "Front");
        row("QSPA1 drop-away time", 7, "drop_away_time", "ms", "Drop Away Time");
        row("QSPA1 contact pressure", 7, "contact_pressure_back", "gm", "Back");
        row("QSPA1 insulation", 7, "insulation_resistance", "MOhms", "Insulation Resistance Cl. 4.2 of IRS-S34");
    }

    void unitsAreTheQuantities()
    {
        QFETCH(int, style);
        QFETCH(QString, item);
        for (const history::ItemDefinition &definition : history::itemDefinitions(style)) {
            if (definition.name == item) {
                QTEST(definition.unit, "unit");
                QTEST(definition.caption, "caption");
                return;
            }
        }
        QFAIL("no such item");
    }

    // A history written before the units were corrected (autotests/data, made by
    // that Quillmark's report form): opened once, it shows milliohms, the release
    // of a relay picking up below 20 mA in milliamperes, the relay IDs found in any
    // case, and the bench's readings as the 32-bit numbers they are.
    void historyOfVersionOneIsCorrected_data() { backendRows("five relays of QN1, QTA2 and QSPA1"); }

    void historyOfVersionOneIsCorrected()
    {
        QFETCH(QString, backend);
        const QString url = newHistory(backend);
        const history::Location location = *history::Location::parse(url);
        if (backend == "sqlite"_L1) {
            QVERIFY(QFile::copy(QStringLiteral(QUILLMARK_TEST_DATA "/history-v1.sqlite"), location.path));
            QVERIFY(QFile(location.path).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        } else {
            QCOMPARE(m_pg.execute(location.database, QString::fromUtf8(readFile(QStringLiteral(QUILLMARK_TEST_DATA "/history-v1.pgsql")))),
                     QString());
        }

        const QList<RelayEntry> kept = storedIn(url);
        QCOMPARE(kept.size(), 5);
        QCOMPARE(described(kept[0], u"contact_resistance_front"_s), u"contact_resistance_front=3.2|3.2|mOhms"_s);
        QCOMPARE(kept[0].item(u"contact_resistance_back"_s)->caption, u"Back"_s);
        QCOMPARE(described(kept[2], u"release_percent"_s), u"release_percent=12|12|mA"_s);  // picks up at 17 mA
        QCOMPARE(described(kept[3], u"release_percent"_s), u"release_percent=40|40|%"_s);   // at 50 mA
        QCOMPARE(described(kept[3], u"coil_resistance"_s), u"coil_resistance=9.2|9.2|Ohms"_s);
        history::Store store(location, u"test-v1"_s);
        QVERIFY(store.open());
        QSqlQuery version(store.database());
        QVERIFY(version.exec(u"SELECT version FROM schema_version"_s) && version.next());
        QCOMPARE(version.value(0).toInt(), 2);
        for (const char *typed : {"ä", "26kdä", "Ä"}) {
            int found = 0;
            QVERIFY(store.count(byRelayId(QString::fromUtf8(typed)), &found));
            QCOMPARE(found, 1);
        }

        // A relay recorded after the update, beside the corrected ones.
        BenchRecord record = relay(4, 9, 1000);
        record.ContactRes[1] = 66.8f;
        RelayEntry fresh = history::entryFromRecord(record);
        fresh.recordedAt = QDateTime::currentDateTimeUtc();
        QVERIFY(store.add({fresh}));
        QVERIFY(history::exportRelays(store, {}, at(u"out.json"_s)).ok);
        const QByteArray json = readFile(at(u"out.json"_s));
        for (const char *number : {"\"ContactRes\":[0,3.2,", "\"ContactRes\":[0,66.8,66.7", "\"ContactRes\":[0,66.8,0,"})
            QVERIFY2(json.contains(number), number);
        QVERIFY(history::exportRelays(store, {}, at(u"out.csv"_s)).ok);
        QVERIFY(readFile(at(u"out.csv"_s)).contains(",contact_resistance_front (mOhms),contact_resistance_back (mOhms),"));
    }

    // The relay-ID filter folds every letter, not only ASCII ones, on both databases.
    void relayIdFilterFoldsEveryLetter_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        const auto row = [this](const char *name, const char *typed, const QStringList &found) {
            addBackendRows(name, [&](QTestData &d) { d << QString::fromUtf8(typed) << found; });
        };
        row("umlaut typed small", "ä", {u"0001/22DÄB"_s, u"0002/22KäB"_s, u"0003/22ÄÖÜ"_s});
        row("two umlauts typed capital", "ÄÖ", {u"0003/22ÄÖÜ"_s});
        row("umlaut typed capital", "KÄ", {u"0002/22KäB"_s});
        row("accent and digits", "2é", {u"0004/22ÉLA"_s});
        row("an underscore is no wildcard", "_", {});
    }

    void relayIdFilterFoldsEveryLetter()
    {
        QFETCH(QString, backend);
        QFETCH(QString, typed);
        const QString url = newHistory(backend);
        history::Store store(*history::Location::parse(url), u"test-filter"_s);
        QList<RelayEntry> stored;
        for (const QString &id : {u"0001/22DÄB"_s, u"0002/22KäB"_s, u"0003/22ÄÖÜ"_s, u"0004/22ÉLA"_s, u"0005/22DAB"_s}) {
            BenchRecord r = relay(4, stored.size() + 1, 1000);
            r.RelayID = r.ReportItems[1] = id;
            stored << history::entryFromRecord(r);
            stored.last().recordedAt = QDateTime::currentDateTimeUtc().addSecs(stored.size());
        }
        QVERIFY(store.add(stored));
        QStringList found;
        QVERIFY(store.forEach(byRelayId(typed), [&found](const RelayEntry &e) { found << e.relayId; }));
        QTEST(found, "found");
    }

    // What the operator records on the form reaches the history with its time,
    // bench and place in the report file; "MAKE FINAL REPORT" prints the batch, and
    // says so beside the missing template. Importing the file again adds nothing.
    void formRecordsReachTheHistory_data() { backendRows("two relays added, the third with the final report"); }

    void formRecordsReachTheHistory()
    {
        QFETCH(QString, backend);
        const QString url = newHistory(backend), folder = m_dir->path() + u'/';
        QWidget bench;
        auto *journal = new history::Journal(*history::Location::parse(url), at(u"history.pending"_s), &bench);
        BenchRecord record = relay(4, 0, 1030);
        record.SaveFolder = record.TemplateFolder = folder;
        record.RelayNumbering[4] = {QString(), u"0001"_s, u"A"_s, u"B"_s};
        reports::ReportForm form(4, record, m_prompts, journal, &bench, [] { return QDate(2022, 4, 15); });
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        for (QPushButton *button : {form.cmdAddTestResult, form.cmdAddTestResult, form.cmdMakeFinalReport}) {
            form.show();
            form.cmbOK(2)->setCurrentIndex(1);
            button->click();
            QTRY_VERIFY(!form.isVisible());  // the final report's PDF is written on a thread of its own
        }
        QTRY_COMPARE(storedIn(url).size(), 3);
        QTRY_COMPARE(journal->pending(), 0);

        const QList<RelayEntry> kept = storedIn(url);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(kept[i].relayId, u"000%1/22DAB"_s.arg(i + 1));
            QCOMPARE(kept[i].recordIndex, i);
            QCOMPARE(kept[i].source + kept[i].host, u"form"_s + QSysInfo::machineHostName());
            QVERIFY(kept[i].recordedAt >= before && kept[i].recordedAt <= QDateTime::currentDateTimeUtc());
            QCOMPARE(kept[i].item(u"visual_inspection"_s)->text, u"OK"_s);
            QCOMPARE(kept[i].raw.value(u"bench"_s).toObject().value(u"CoilResistance1"_s).toDouble(), 1030.0);
        }
        QCOMPARE(kept[0].reportFile, QFileInfo(at(u"Test Report 1.csv"_s)).canonicalFilePath());
        history::Store store(*history::Location::parse(url), u"test-again"_s);
        QCOMPARE(history::importReportFile(store, at(u"Test Report 1.csv"_s), 4).added, 0);

        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY(m_prompts.messages[0].text.contains(u"Routine_Test_Format_QL1.xlsm"_s));
        QVERIFY(m_prompts.messages[0].text.contains(u"written as "_s + folder + u"RoutineTest.pdf"_s));
        const QString printed = pdfText(folder + u"RoutineTest.pdf"_s);
        for (const char *id : {"0001/22DAB", "0002/22DAB", "0003/22DAB", "Date: 15/04/2022", "Page 1 of "})
            QVERIFY2(printed.contains(QLatin1String(id)), id);
    }

    // The spreadsheet's copies are made but RoutineTest.pdf cannot be written (a
    // folder stands in its place, or the disk has room for the copies only): one
    // message says which files are there and why the PDF is not, and no success.
    void finalReportTellsAPrintoutThatFailed_data()
    {
        QTest::addColumn<int>("roomKiB");  // left on a small disk; -1: a folder named RoutineTest.pdf
        QTest::addColumn<QString>("why");
        QTest::newRow("a folder in its place") << -1 << u"Is a directory"_s;
        QTest::newRow("room for the copies only") << 16 << u"No space left on device"_s;
    }

    void finalReportTellsAPrintoutThatFailed()
    {
        QFETCH(int, roomKiB);
        QFETCH(QString, why);
        std::optional<PrivateTmpfs> disk;
        if (roomKiB >= 0 && disk.emplace(256).path().isEmpty())
            QSKIP(qPrintable(disk->why()));
        const QString folder = (disk ? disk->path() : m_dir->path()) + u'/';
        writeFile(folder + u"Routine_Test_Format_QL1.xlsm"_s, "template");
        if (disk)
            QVERIFY(fillLeaving(disk->path(), roomKiB * 1024));
        else
            QVERIFY(QDir().mkpath(folder + u"RoutineTest.pdf"_s));
        BenchRecord record = relay(4, 0, 1030);
        record.SaveFolder = record.TemplateFolder = folder;
        record.RelayNumbering[4] = {QString(), u"0001"_s, u"A"_s, u"B"_s};
        reports::ReportForm form(4, record, m_prompts, nullptr, nullptr, [] { return QDate(2022, 4, 15); });
        form.show();
        form.cmbOK(2)->setCurrentIndex(1);
        form.cmdMakeFinalReport->click();
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(m_prompts.messages.size(), 1);
        const platform::RecordedPrompts::Shown &shown = m_prompts.messages[0];
        QVERIFY2(shown.text == u"RoutineTest.csv and Routine_Test_Format_QL1.xlsm were copied to %1, but the "
                               "routine-test report %1RoutineTest.pdf could not be written: %2"_s.arg(folder, why),
                 qPrintable(shown.text));
        QCOMPARE(shown.icon, platform::PromptIcon::Exclamation);
        QCOMPARE(readFile(folder + u"RoutineTest.csv"_s), readFile(folder + u"Test Report 1.csv"_s));
    }

    // The history goes away in the middle of a batch: every record still goes into
    // the report file, the operator gets one notice that does not block and names
    // the cause, and the relays that waited arrive once it is back, none twice.
    void outageLeavesTheReportFileAndCatchesUp_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("restart");  // the bench is closed and started again, or records one more relay
        QTest::addColumn<QString>("cause");
        for (const bool restart : {false, true}) {
            const char *name = restart ? "back at the next start" : "back at the next record";
            QTest::newRow(qPrintable(u"sqlite: "_s + QLatin1String(name))) << u"sqlite"_s << restart << u"folder does not exist"_s;
            QTest::newRow(qPrintable(u"postgresql: "_s + QLatin1String(name))) << u"postgresql"_s << restart << u"socket"_s;
        }
    }

    void outageLeavesTheReportFileAndCatchesUp()
    {
        QFETCH(QString, backend);
        QFETCH(bool, restart);
        QFETCH(QString, cause);
        const QString url = newHistory(backend), spool = at(u"history.pending"_s), file = at(u"Batch.csv"_s);
        auto bench = std::make_unique<QWidget>();
        auto *journal = new history::Journal(*history::Location::parse(url), spool, bench.get());
        QSignalSpy settled(journal, &history::Journal::settled);
        int serial = 0;
        for (int i = 0; i < 3; ++i)
            recordRelay(*journal, ++serial);
        QTRY_COMPARE(storedIn(url).size(), 3);

        reach(backend, false);
        for (int i = 0; i < 3; ++i)
            recordRelay(*journal, ++serial);
        QTRY_COMPARE(readFile(spool).count('\n'), 3);  // kept on the journal's thread
        QTRY_VERIFY(!settled.isEmpty() && settled.last().at(0).toInt() == 3 && journal->notice());
        QCOMPARE(history::readReportFile(file, 4).records.size(), 6);
        QMessageBox *notice = journal->notice();
        QVERIFY(notice && notice->isVisible() && !notice->isModal());
        QCOMPARE(notice->windowModality(), Qt::NonModal);
        QVERIFY2(notice->text().contains(cause), qPrintable(notice->text()));
        QCOMPARE(bench->findChildren<QMessageBox *>().size(), 1);
        QCOMPARE(readFile(spool).count('\n'), 3);

        if (restart) {
            bench.reset();  // the bench closes with three relays waiting
            reach(backend, true);
            bench = std::make_unique<QWidget>();
            journal = new history::Journal(*history::Location::parse(url), spool, bench.get());
            journal->catchUp();
        } else {
            reach(backend, true);
            recordRelay(*journal, ++serial);
        }
        QTRY_COMPARE(journal->pending(), 0);
        const QList<RelayEntry> kept = storedIn(url);
        QCOMPARE(kept.size(), restart ? 6 : 7);
        for (int i = 0; i < kept.size(); ++i)
            QCOMPARE(kept[i].relayId + u' ' + QString::number(kept[i].recordIndex),
                     u"%1/22DAB %2"_s.arg(i + 1, 4, 10, QLatin1Char('0')).arg(i));
        QVERIFY(!QFile::exists(spool));
        QTRY_VERIFY(restart || journal->notice()->text().contains(u"reached again"_s));  // told once the writer reports back
    }

    // Two benches record 500 relays each into one history at the same time.
    void twoBenchesRecordAtOnce_data() { backendRows("500 relays each"); }

    void twoBenchesRecordAtOnce()
    {
        QFETCH(QString, backend);
        const QString url = newHistory(backend);
        std::array<QProcess, 2> benches;
        QElapsedTimer took;
        took.start();
        for (int b = 0; b < 2; ++b) {
            const QString folder = at(u"bench%1"_s.arg(b));
            QVERIFY(QDir().mkpath(folder));
            benches[b].setProcessChannelMode(QProcess::ForwardedChannels);
            benches[b].start(QStringLiteral(HISTORY_APPENDER), {url, folder, u"500"_s});
        }
        for (QProcess &bench : benches) {
            QVERIFY(bench.waitForFinished(90000));
            QCOMPARE(bench.exitCode(), 0);
        }
        qInfo("two benches, 500 relays each: %lld ms", took.elapsed());
        const QList<RelayEntry> kept = storedIn(url);
        QCOMPARE(kept.size(), 1000);
        QSet<QString> distinct;
        for (const RelayEntry &e : kept)
            distinct.insert(e.reportFile + u'#' + QString::number(e.recordIndex) + u'#' + e.relayId);
        QCOMPARE(distinct.size(), 1000);
        for (int b = 0; b < 2; ++b)
            QCOMPARE(history::readReportFile(at(u"bench%1/Batch.csv"_s.arg(b)), 4).records.size(), 500);
    }

    // Exported as a German bench wrote them: the point is the decimal separator.
    void exportsForOtherPrograms_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("sinceDays");  // from today; -1 for none
        QTest::addColumn<int>("count");
        const auto row = [this](const char *name, const char *file, int style, int since, int count) {
            addBackendRows(name, [&](QTestData &d) { d << QString::fromLatin1(file) << style << since << count; });
        };
        row("CSV of every relay", "out.csv", 0, -1, 3);
        row("CSV since tomorrow", "out.csv", 0, 1, 0);
        row("JSON of the QL1 relays", "out.json", 4, -1, 1);
        row("JSON since today", "out.json", 0, 0, 3);
    }

    void exportsForOtherPrograms()
    {
        QFETCH(QString, backend);
        QFETCH(QString, file);
        QFETCH(int, style);
        QFETCH(int, sinceDays);
        QFETCH(int, count);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString url = newHistory(backend);
        writeFile(at(u"qn1.csv"_s), relays(2, 2, 1030.5f, 1));
        writeFile(at(u"ql1, \"new\".csv"_s), relays(4, 1, 998.4f));
        QFile changed(at(u"qn1.csv"_s));  // its relays were recorded then
        QVERIFY(changed.open(QIODevice::Append)
                && changed.setFileTime(QDateTime(QDate::currentDate(), QTime(0, 0, 30)), QFileDevice::FileModificationTime));
        changed.close();
        history::Store store(*history::Location::parse(url), u"test-export"_s);
        QVERIFY(history::importReportFile(store, at(u"qn1.csv"_s), 2).ok);
        QVERIFY(history::importReportFile(store, at(u"ql1, \"new\".csv"_s), 4).ok);
        history::Filter filter;
        filter.styleCode = style;
        if (sinceDays >= 0)
            filter.from = QDate::currentDate().addDays(sinceDays);

        const history::ExportResult result = history::exportRelays(store, filter, at(file));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.relays, count);
        const QByteArray bytes = readFile(at(file));
        if (file.endsWith(u".csv"_s)) {
            const QList<QByteArray> lines = bytes.split('\n');
            QCOMPARE(lines.size(), count + 2);  // header, rows, nothing after the last line end
            QVERIFY(lines[0].startsWith("recorded_at,host,relay_id,style,contact_variant,report_file,record_index,"));
            // A script reads the same columns whether or not a relay was found.
            QVERIFY2(lines[0].contains(",coil_resistance (Ohms),full_operate_voltage (V),"), lines[0]);
            QVERIFY2(lines[0].contains(",contact_resistance_back (mOhms),") && lines[0].contains(",drop_away_time (ms),"),
                     lines[0]);
            if (count == 0)
                return;
            const QByteArray day = QDate::currentDate().toString(Qt::ISODate).toLatin1();
            QVERIFY2(lines[1].startsWith(day + " 00:00,"), lines[1]);
            QVERIFY2(lines[1].contains(",0001/22DAB,QN1,1,") && lines[1].contains(",OK,500,1030.5,16.25,"), lines[1]);
            QVERIFY2(lines[3].contains(u",\"%1\",0,"_s.arg(at(u"ql1, \"\"new\"\".csv"_s)).toUtf8()), lines[3]);
            QVERIFY2(lines[3].contains(",998.4,"), lines[3]);  // the QL1 form's field, as typed
            return;
        }
        const QJsonArray objects = QJsonDocument::fromJson(bytes).array();
        QCOMPARE(objects.size(), count);
        const QJsonObject coil = objects.last()[u"items"_s][u"coil_resistance"_s].toObject();
        QCOMPARE(coil[u"unit"_s].toString() + u' ' + coil[u"kind"_s].toString(), u"Ohms measured"_s);
        QCOMPARE(coil[u"value"_s].toDouble(), 998.4);
        QCOMPARE(objects.last()[u"relay_id"_s].toString(), u"0001/22DAB"_s);
    }

    // The history window over five QL1 relays (coils 1000 to 1040) and two QN1
    // relays (1030, 1040): what each filter finds and the trend of the coil
    // resistance over it. selected: rows chosen in the table, newest first.
    void windowFindsAndFollowsRelays_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("relayId");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("fromDays");  // from today; -99 for any
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("sigma");
        const auto row = [this](const char *name, const char *relayId, int style, int from, QList<int> selected,
                                int rows, double mean, double sigma) {
            addBackendRows(name, [&](QTestData &d) {
                d << QString::fromLatin1(relayId) << style << from << selected << rows << mean << sigma;
            });
        };
        row("every relay", "", 0, -99, {}, 7, 1024.285714, 15.118579);
        row("by part of the relay ID, in any case", "0004/22dab", 0, -99, {}, 1, 1030, 0);
        row("QL1 only", "", 4, -99, {}, 5, 1020, 15.811388);
        row("recorded from today", "", 0, 0, {}, 7, 1024.285714, 15.118579);
        row("recorded from tomorrow", "", 0, 1, {}, 0, 0, 0);
        row("two relays chosen", "", 0, -99, {0, 1}, 7, 1035, 7.071068);
    }

    void windowFindsAndFollowsRelays()
    {
        QFETCH(QString, backend);
        QFETCH(QString, relayId);
        QFETCH(int, style);
        QFETCH(int, fromDays);
        QFETCH(QList<int>, selected);
        const QString url = newHistory(backend);
        writeFile(at(u"ql1.csv"_s), relays(4, 5, 1000, 10));
        writeFile(at(u"qn1.csv"_s), relays(2, 2, 1030, 10));
        QFile(at(u"ql1.csv"_s)).setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
        const platform::StartupFolder bench(at(u"bench"_s));
        history::HistoryWindow window(*history::Location::parse(url), m_prompts, bench);
        window.cmbStyle->setCurrentIndex(4);
        QVERIFY(finished(window, window.importReport(at(u"ql1.csv"_s))));
        window.cmbStyle->setCurrentIndex(2);
        QVERIFY(finished(window, window.importReport(at(u"qn1.csv"_s))));
        window.cmdImport->click();  // no report folder yet: the bench's start-up folder
        window.setReportFolder(m_dir->path());
        window.cmdImport->click();
        QCOMPARE(m_prompts.fileDialogFolders.last(2), QStringList({at(u"bench"_s), m_dir->path()}));
        // The exports too, each with a name of what it writes.
        for (QPushButton *b : {window.cmdExportCsv, window.cmdExportJson, window.cmdPrint})
            b->click();
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        QCOMPARE(m_prompts.fileDialogFolders.last(3),
                 QStringList({at(u"Relays QN1 "_s + today + u".csv"_s), at(u"Relays QN1 "_s + today + u".json"_s),
                              at(u"Relays QN1 "_s + today + u".pdf"_s)}));
        window.show();

        window.cmbStyle->setCurrentIndex(style);
        window.txtRelayId->setText(relayId);
        if (fromDays > -99)
            window.dateFrom->setDate(QDate::currentDate().addDays(fromDays));
        window.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!window.busy(), 20000);
        QTEST(int(window.tblRelays->model()->rowCount()), "rows");
        for (const int r : selected)
            window.tblRelays->selectionModel()->select(window.tblRelays->model()->index(r, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTRY_VERIFY_WITH_TIMEOUT(!window.busy(), 20000);
        const history::Spread spread = window.trendSpread();
        QFETCH(double, mean);
        QFETCH(double, sigma);
        QVERIFY2(qAbs(spread.mean - mean) < 1e-4 && qAbs(spread.sigma - sigma) < 1e-4,
                 qPrintable(u"%1 %2"_s.arg(spread.mean, 0, 'f', 6).arg(spread.sigma, 0, 'f', 6)));
        QCOMPARE(window.chartView->chart()->series().size(), spread.count > 0 ? 3 : 0);  // band, mean, values
        if (spread.count > 1) {
            QCOMPARE(window.tblRelays->model()->index(0, 0).data().toString().left(11),
                     QDate::currentDate().toString(Qt::ISODate) + u' ');
            // Whole relays along the axis, round values up it.
            const QChart *chart = window.chartView->chart();
            auto *x = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).value(0));
            auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
            QVERIFY(x && y && x->tickType() == QValueAxis::TicksDynamic && y->tickType() == QValueAxis::TicksDynamic);
            QCOMPARE(x->tickInterval(), 1.0);
            const double step = y->tickInterval(), power = std::pow(10.0, std::floor(std::log10(step)));
            QVERIFY2(QList<double>({1, 2, 5}).contains(step / power), qPrintable(QString::number(step)));
            QVERIFY(std::fmod(y->min(), step) == 0 && std::fmod(y->max(), step) == 0);
            // Every swatch stands out from the white legend: a contrast of 1.5 or more.
            for (const QLegendMarker *marker : chart->legend()->markers()) {
                const QColor c = marker->brush().color();
                const auto onWhite = [&c](double channel) {
                    const double v = (255 + (channel - 255) * c.alphaF()) / 255;
                    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
                };
                const double luminance = 0.2126 * onWhite(c.red()) + 0.7152 * onWhite(c.green()) + 0.0722 * onWhite(c.blue());
                QVERIFY2(1.05 / (luminance + 0.05) >= 1.5, qPrintable(marker->label()));
            }
        }

        QVERIFY(finished(window, window.exportChosen(at(u"chosen.csv"_s))));
        QFETCH(int, rows);
        QCOMPARE(readFile(at(u"chosen.csv"_s)).count('\n'), 1 + (selected.isEmpty() ? rows : selected.size()));
    }

    // The printable report of two relays, read back as text: real text, in the
    // order the forms show their clauses, with the page frame on every page.
    void routineReportReadsAsText()
    {
        QList<RelayEntry> two;
        for (const auto &[style, coil] : {std::pair{2, 1030.0f}, {4, 998.25f}}) {
            RelayEntry e = entryOf(style, style, coil);
            e.recordedAt = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
            two << e;
        }
        const QString pdf = at(u"two.pdf"_s);
        QVERIFY(history::writeRoutinePdf(pdf, two, {u"bench-7"_s, u"/bench/reports/Batch 7.csv"_s}).ok);
        QCOMPARE(pdfText(pdf, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s}).split(u'\n'),
                 QString::fromUtf8(readFile(QStringLiteral(QUILLMARK_TEST_DATA "/routine_two_relays.txt"))).split(u'\n'));
    }

    // A password never shows: not in a message, nor for the rest of the run in the
    // program's arguments or environment, which /proc lets others read. The server is
    // a listener that never answers, so the program is caught while it connects.
    void passwordsNeverShow_data()
    {
        QTest::addColumn<QString>("url");  // {port}: the silent server's
        QTest::addColumn<bool>("inEnvironment");
        QTest::addColumn<QString>("said");
        QTest::newRow("refused on the command line")
            << u"postgresql://bench:s3cret@/"_s << false << u"postgresql://bench:***@/ is not a history address"_s;
        QTest::newRow("on the command line") << u"postgresql://bench:s3cret@127.0.0.1:{port}/h"_s << false
                                             << u"postgresql://bench@127.0.0.1:{port}/h cannot be opened"_s;
        QTest::newRow("as a parameter") << u"postgresql://bench@127.0.0.1:{port}/h?password=s3cret"_s << false
                                        << u"cannot be opened"_s;
        QTest::newRow("in QUILLMARK_HISTORY") << u"postgresql://bench:s3cret@127.0.0.1:{port}/h"_s << true
                                              << u"cannot be opened"_s;
    }

    void passwordsNeverShow()
    {
        QFETCH(QString, url);
        QFETCH(bool, inEnvironment);
        QFETCH(QString, said);
        QTcpServer silent;  // takes the connection and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        url.replace(u"{port}"_s, QString::number(silent.serverPort()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"QUILLMARK_HISTORY"_s);
        QStringList arguments{u"--export-history"_s, at(u"out.csv"_s)};
        if (inEnvironment)
            environment.insert(u"QUILLMARK_HISTORY"_s, url);
        else
            arguments << u"--history"_s << url;
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUILLMARK_PROGRAM), arguments);
        QVERIFY(program.waitForStarted());
        if (silent.waitForNewConnection(20000)) {
            for (const char *shown : {"cmdline", "environ"}) {
                const QByteArray bytes = readFile(u"/proc/%1/%2"_s.arg(program.processId()).arg(QLatin1String(shown)));
                QVERIFY2(!bytes.contains("s3cret") && !bytes.startsWith("<cannot"), shown);
            }
        }
        QVERIFY(program.waitForFinished(30000));
        const QString out = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(!out.contains(u"s3cret"_s) && out.contains(said.replace(u"{port}"_s, QString::number(silent.serverPort()))),
                 qPrintable(out));
    }

    // An export or printout that cannot end, on a full disk from the window or the
    // command line, or that is called off by Cancel or by closing the window: it says
    // why, leaves the file that was there as it was and nothing half-written beside
    // it, and the command line ends with an error.
    void unfinishedExportKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("end");  // "full disk", "script on a full disk", "Cancel" or "closed"
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("roomKiB");  // left on the full disk: a write the disk takes in part, then no more
        const auto row = [](const char *name, const char *end, const char *file, int roomKiB = 0) {
            QTest::newRow(name) << QString::fromLatin1(end) << QString::fromLatin1(file) << roomKiB;
        };
        row("disk full: CSV from the window", "full disk", "relays.csv");
        row("disk full: JSON from the window", "full disk", "relays.json");
        row("disk full: PDF from the window", "full disk", "relays.pdf");
        row("disk full: CSV on the command line", "script on a full disk", "relays.csv");
        row("disk full: JSON on the command line", "script on a full disk", "relays.json");
        row("20 KB left: CSV from the window", "full disk", "relays.csv", 20);
        row("20 KB left: JSON on the command line", "script on a full disk", "relays.json", 20);
        row("Cancel during a CSV export", "Cancel", "relays.csv");
        row("the window closed during a printout", "closed", "relays.pdf");
    }

    void unfinishedExportKeepsTheOldFile()
    {
        QFETCH(QString, end);
        QFETCH(QString, file);
        QFETCH(int, roomKiB);
        const bool fullDisk = end.endsWith(u"full disk"_s);
        const QString url = newHistory(u"sqlite"_s);
        // Enough to call off while it runs, or to outgrow what the disk has left.
        QVERIFY(imported(url, u"batch.csv"_s, 2, !fullDisk ? 2000 : roomKiB > 0 ? 200 : 3));
        std::optional<PrivateTmpfs> disk;
        if (fullDisk && disk.emplace(64).path().isEmpty())
            QSKIP(qPrintable(disk->why()));
        const QString folder = fullDisk ? disk->path() : m_dir->path(), target = folder + u'/' + file;
        writeFile(target, "yesterday's\n");
        if (fullDisk)
            QVERIFY(fillLeaving(folder, roomKiB * 1024));

        QString said;
        if (end == "script on a full disk"_L1) {
            int exitCode = 0;
            std::tie(exitCode, said) = runScript({u"--export-history"_s, target, u"--history"_s, url}, m_dir->path());
            QCOMPARE(exitCode, 1);
        } else {
            history::HistoryWindow window(*history::Location::parse(url), m_prompts, startupFolder());
            window.show();
            QTRY_VERIFY(!window.busy());
            QSignalSpy done(&window, &history::HistoryWindow::taskFinished);
            QVERIFY(file.endsWith(u".pdf"_s) ? window.printChosen(target) : window.exportChosen(target));
            if (!fullDisk) {
                QVERIFY(window.cmdCancel->isVisible() && !window.cmdExportCsv->isEnabled());
                end == "closed"_L1 ? void(window.close()) : window.cmdCancel->click();
            }
            QVERIFY(!done.isEmpty() || done.wait(180000));  // a liveness bound only
            QCOMPARE(done.first().first().toBool(), false);
            said = window.lblStatus->text();
        }
        QVERIFY2(said.contains(fullDisk ? u"No space left on device"_s : u"called off"_s), qPrintable(said));
        QCOMPARE(readFile(target), QByteArray("yesterday's\n"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);  // with the filler or the batch
    }

    // A line of history.pending that cannot be taken is moved aside, named in a
    // notice; the good relays beside it go in, one that waited while the bench was
    // updated with today's units, not with those its line was written with.
    void pendingLineThatCannotBeTakenIsSetAside_data() { backendRows("a relay without its record hash, and a line cut off"); }

    void pendingLineThatCannotBeTakenIsSetAside()
    {
        QFETCH(QString, backend);
        const QString url = newHistory(backend), spool = at(u"history.pending"_s);
        QJsonObject noHash = QJsonDocument::fromJson(pendingLines(2, 1)).object();
        noHash.remove(u"record_sha1"_s);
        const QByteArray bad = QJsonDocument(noHash).toJson(QJsonDocument::Compact) + '\n', cut = "{\"recorded_at\":\"20\n";
        writeFile(spool, pendingLines(1, 1) + bad + cut + pendingLines(3, 1, u"Ohms"_s));
        QWidget bench;
        auto *journal = new history::Journal(*history::Location::parse(url), spool, &bench);
        journal->catchUp();
        QTRY_COMPARE_WITH_TIMEOUT(journal->pending(), 0, 20000);
        const QList<RelayEntry> stored = storedIn(url);
        QStringList kept;
        for (const RelayEntry &e : stored)
            kept << e.relayId;
        QCOMPARE(kept, (QStringList{u"0001/22DAB"_s, u"0003/22DAB"_s}));
        QCOMPARE(described(stored[1], u"contact_resistance_front"_s), u"contact_resistance_front=3.0|3|mOhms"_s);
        QVERIFY(!QFile::exists(spool));
        QCOMPARE(readFile(spool + u".rejected"_s), bad + cut);
        QVERIFY(journal->notice());
        QVERIFY2(journal->notice()->text().contains(u"2 relay(s)"_s)
                     && journal->notice()->text().contains(spool + u".rejected"_s),
                 qPrintable(journal->notice()->text()));
    }

    // The start-up folder cannot be written while the history is out of reach: the
    // notice says where the relays really wait, not "at the next start".
    void unwritableSpoolIsToldAsItIs()
    {
        const QString url = newHistory(u"sqlite"_s), spool = at(u"gone/history.pending"_s);
        reach(u"sqlite"_s, false);
        QWidget bench;
        auto *journal = new history::Journal(*history::Location::parse(url), spool, &bench);
        recordRelay(*journal, 1);
        QTRY_VERIFY(journal->notice());
        const QString told = journal->notice()->text();
        QVERIFY2(told.contains(u"wait only while Quillmark runs"_s) && told.contains(u"gone"_s)
                     && !told.contains(u"next start"_s),
                 qPrintable(told));
        QCOMPARE(journal->pending(), 1);
    }

    // The window's export, printout and import, each while the bench polls the kit
    // over the serial line and one with a contact run going: the bench's thread goes
    // on handling its events while each runs (an event posted as the work starts is
    // handled before the work's outcome), the kit goes on hearing its live queries,
    // and each work comes to its end.
    void windowWorkGoesOnWhileTheBenchPolls()
    {
        const QString url = u"sqlite:"_s + at(u"polled.sqlite"_s);
        writeFile(at(u"batch.csv"_s), relays(2, 800));
        PtyBench rig(0);
        QVERIFY(rig.waitUntilKitFree());
        FrmMain &w = *rig.window;
        history::HistoryWindow window(*history::Location::parse(url), m_prompts, startupFolder());
        window.cmbStyle->setCurrentIndex(2);
        QTRY_VERIFY(!window.busy());
        // What the kit hears: live queries while the bench is idle, the run's commands
        // while a contact run holds the polls.
        const auto heard = [&] { return rig.heard().size(); };
        const auto handedOver = [&](const std::function<bool()> &start) {
            bool outcome = false, benchTurnedMeanwhile = false;
            const QMetaObject::Connection told =
                connect(&window, &history::HistoryWindow::taskFinished, this, [&] { outcome = true; });
            QTimer::singleShot(0, &window, [&] { benchTurnedMeanwhile = !outcome; });
            const qsizetype heardBefore = heard();
            QElapsedTimer lasted;
            lasted.start();
            const bool started = start() && !outcome;
            const bool ok = finished(window, started) && benchTurnedMeanwhile;
            disconnect(told);
            // A liveness check with room to spare, not a figure: work that lasted a
            // second or more had four poll ticks in it; the kit heard something.
            qInfo("handed over: %lld ms, %lld command(s) heard meanwhile", qint64(lasted.elapsed()),
                  qint64(heard() - heardBefore));
            return ok && (lasted.elapsed() < 1000 || heard() > heardBefore);
        };
        const qsizetype heardBefore = heard();
        QVERIFY(handedOver([&] { return window.importReport(at(u"batch.csv"_s)); }));
        QTRY_VERIFY(!window.busy());
        QCOMPARE(window.lblStatus->text(), at(u"batch.csv"_s) + u": 800 record(s), 800 new to the history"_s);
        QVERIFY(handedOver([&] { return window.exportChosen(at(u"all.csv"_s)); }));
        QCOMPARE(readFile(at(u"all.csv"_s)).count('\n'), 801);
        QTRY_VERIFY(heard() > heardBefore);

        // A contact run holds the polls; its channels go on while the printout runs.
        control<QComboBox>(w, "cmbCRChannel").setCurrentIndex(catalogue::ChannelCount);
        control<QPushButton>(w, "cmdContactResistance").click();
        QVERIFY(handedOver([&] { return window.printChosen(at(u"all.pdf"_s)); }));
        QVERIFY(rig.waitUntilIdle());
        QCOMPARE(control<QComboBox>(w, "cmbCR").count(), catalogue::ChannelCount);
        QVERIFY(readFile(at(u"all.pdf"_s)).startsWith("%PDF"));
    }

    // A history that took a relay ID of megabytes before imports had limits: the
    // window lays out no more of it than a column shows, and the bench polls on.
    void overlongRelayIdIsShownCut()
    {
        const QString url = u"sqlite:"_s + at(u"old.sqlite"_s);
        RelayEntry old = entryOf(4, 1, 1000);
        old.relayId = QString(8 << 20, u'7');
        old.recordedAt = QDateTime::currentDateTimeUtc();
        old.reportFile = at(u"Batch.csv"_s);
        {
            history::Store store(*history::Location::parse(url), u"test-setup"_s);
            QVERIFY2(store.add({old}), qPrintable(store.error()));
        }
        PtyBench rig(0);
        QVERIFY(rig.waitUntilKitFree());
        history::HistoryWindow window(*history::Location::parse(url), m_prompts, startupFolder());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.tblRelays->model()->rowCount(), 1);
        QCOMPARE(window.tblRelays->model()->index(0, 1).data().toString(), QString(64, u'7') + QChar(0x2026));
        const qsizetype heard = rig.heard().size();
        QTRY_VERIFY(rig.heard().size() > heard + 2);
    }

    // The history's disk fills up: its notice says so, where SQLite says "disk I/O
    // error" when it cannot grow the file its connections share. SQLite follows the
    // small disk's path back out of its namespace, so the bench runs in a child that
    // enters it.
    void fullHistoryDiskIsNamed()
    {
        if (const QString inside = qEnvironmentVariable("QUILLMARK_FULL_DISK"); !inside.isEmpty()) {
            const QString url = u"sqlite:"_s + inside + u"/history.sqlite"_s;
            QVERIFY(history::Store(*history::Location::parse(url), u"test-setup"_s).open());
            QVERIFY(fillLeaving(inside, 20 * 1024));
            QWidget bench;
            auto *journal = new history::Journal(*history::Location::parse(url), at(u"history.pending"_s), &bench);
            recordRelay(*journal, 1);
            QTRY_VERIFY(journal->notice());
            QVERIFY2(journal->notice()->text().contains(u"disk full: "_s + inside), qPrintable(journal->notice()->text()));
            return;
        }
        const PrivateTmpfs disk(256);
        if (disk.path().isEmpty())
            QSKIP(qPrintable(disk.why()));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QUILLMARK_FULL_DISK"_s, disk.inside());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        const QStringList enter = disk.enter();
        child.start(enter.first(), enter.mid(1) + QStringList{QCoreApplication::applicationFilePath(), u"fullHistoryDiskIsNamed"_s});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
    }

    // The history's server stops (SIGSTOP) while the window refreshes: the bench goes
    // on, Escape stops a running test, the window tells that the history did not
    // answer, and closing it does not wait for the server.
    void hungServerDuringARefresh()
    {
        const QString url = newHistory(u"postgresql"_s);
        QVERIFY(imported(url, u"ql1.csv"_s, 4, 20));
        PtyBench rig(0);
        QVERIFY(rig.waitUntilKitFree());
        FrmMain &w = *rig.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto window = std::make_unique<history::HistoryWindow>(*history::Location::parse(url), m_prompts,
                                                               startupFolder(), nullptr, nullptr,
                                                               std::chrono::milliseconds(500));
        QTRY_VERIFY(!window->busy());
        QCOMPARE(m_pg.pause(), QString());
        const std::shared_ptr<void> resume(nullptr, [this](void *) { m_pg.resume(); });

        window->txtRelayId->setText(u"0001"_s);
        window->refresh();
        const qsizetype heardAtHang = rig.heard().size();
        control<QComboBox>(w, "cmbCRChannel").setCurrentIndex(catalogue::ChannelCount);
        control<QPushButton>(w, "cmdContactResistance").click();
        QTRY_VERIFY(rig.heard().mid(heardAtHang).contains(u"@G02"_s));
        QVERIFY(window->busy());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(rig.waitUntilIdle(5000));
        QTRY_VERIFY(rig.heard().mid(heardAtHang).contains(u"^Q0000"_s));  // the end of Stop's safe sequence
        QTRY_VERIFY2_WITH_TIMEOUT(window->lblStatus->text().contains(u"no answer"_s), qPrintable(window->lblStatus->text()), 20000);
        window.reset();
        const qsizetype heardAfter = rig.heard().size();
        QTRY_VERIFY(rig.heard().mid(heardAfter).count(u"?D"_s) >= 2);
    }

    // SIGTERM while the program catches up with a server that then stops answering:
    // it ends within the journal's grace, and what the history did not take stays
    // in history.pending.
    void stopSignalWhileTheServerHangs()
    {
        const QString url = newHistory(u"postgresql"_s), spool = at(u"history.pending"_s);
        constexpr int Waiting = 6000;
        writeFile(spool, pendingLines(1, Waiting));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(m_dir->path());
        program.start(QStringLiteral(QUILLMARK_PROGRAM), {u"--history"_s, url});
        history::Store reader(*history::Location::parse(url), u"test-watch"_s);
        int stored = 0;
        QTRY_VERIFY_WITH_TIMEOUT(reader.count({}, &stored) && stored > 0, 30000);
        reader.close();
        QCOMPARE(m_pg.pause(), QString());
        const std::shared_ptr<void> resume(nullptr, [this](void *) { m_pg.resume(); });

        QElapsedTimer took;
        took.start();
        program.terminate();
        const bool ended = program.waitForFinished(20000);
        qInfo("the program ended %lld ms after SIGTERM", took.elapsed());
        if (!ended)
            program.kill();
        QVERIFY2(ended, "the program waited for the stopped server");
        m_pg.resume();
        const qsizetype left = readFile(spool).count('\n');
        QVERIFY2(left > 0 && storedIn(url).size() + left >= Waiting, qPrintable(QString::number(left)));
    }

    // A file dialog over /proc, or over a folder with a FIFO in it, lists it and
    // closes again: no file is read to tell its type. Shown in a child, which would
    // hang for good otherwise.
    void fileDialogOverSpecialFilesReturns_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("/proc") << u"/proc"_s;
        QTest::newRow("a FIFO") << u"fifo"_s;
    }

    void fileDialogOverSpecialFilesReturns()
    {
        QFETCH(QString, folder);
        const QByteArray child = qgetenv("QUILLMARK_DIALOG_FOLDER");
        if (!child.isEmpty()) {
            bool answered = false;
            platform::DialogPrompts dialogs;
            static_cast<platform::Prompts &>(dialogs).openFile(
                nullptr, u"Import"_s, QString::fromLocal8Bit(child), u"csv"_s,
                [&answered](const platform::FileChoice &) { answered = true; });
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QSignalSpy loaded(dialog->findChild<QFileSystemModel *>(), &QFileSystemModel::directoryLoaded);
            QVERIFY(loaded.wait(20000));
            QTest::qWait(2000);  // the files' types and icons come in meanwhile
            dialog->reject();
            QVERIFY(answered);
            return;
        }
        if (folder == "fifo"_L1) {
            folder = at(u"fifo"_s);
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::mkfifo(QFile::encodeName(folder + u"/kit.csv"_s).constData(), 0600), 0);
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QUILLMARK_DIALOG_FOLDER"_s, folder);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(),
                      {u"fileDialogOverSpecialFilesReturns:"_s + QLatin1String(QTest::currentDataTag())});
        const bool ended = program.waitForFinished(60000);
        if (!ended)
            program.kill();
        QVERIFY2(ended, "the file dialog did not come back");
        QCOMPARE(program.exitCode(), 0);
    }

    // The scripts run where there is no display, and answer with one line.
    void scriptsRunWithoutADisplay_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("before");  // "import", "newer tables" or ""
        QTest::addColumn<QStringList>("arguments");  // {url}, {file}, {out} stand for the history, a QL1 file, a folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        const auto row = [this](const char *name, const char *before, const QStringList &arguments, int exitCode,
                                const char *said) {
            addBackendRows(name, [&](QTestData &d) {
                d << QString::fromLatin1(before) << arguments << exitCode << QString::fromLatin1(said);
            });
        };
        const QStringList import{u"--import-report"_s, u"{file}"_s, u"--history"_s, u"{url}"_s};
        const QStringList exportCsv{u"--export-history"_s, u"{out}/out.csv"_s, u"--history"_s, u"{url}"_s};
        row("import", "", import + QStringList{u"--style"_s, u"QL1"_s}, 0, "3 record(s), 3 new to the results history");
        row("import again", "import", import + QStringList{u"--style"_s, u"ql1"_s}, 0, "3 record(s), 0 new");
        row("import as another style", "", import + QStringList{u"--style"_s, u"QN1"_s}, 1, "whole QN1 records");
        row("import as a style of as many lines", "", import + QStringList{u"--style"_s, u"QSPA1"_s}, 1,
            "does not hold QSPA1 records: in record 1, line 15 holds the interlocking code ABDEG of QL1");
        row("import without a style", "", import, 2, "needs --style");
        row("export since a date", "import", exportCsv + QStringList{u"--since"_s, u"2000-01-01"_s}, 0,
            "3 relay(s) written to {out}/out.csv");
        row("export, the history from QUILLMARK_HISTORY", "import", {u"--export-history"_s, u"{out}/out.json"_s}, 0,
            "3 relay(s) written");
        row("export, not a date", "", exportCsv + QStringList{u"--since"_s, u"5/3/24"_s}, 2, "yyyy-mm-dd");
        row("export, neither CSV nor JSON", "", {u"--export-history"_s, u"{out}/out.txt"_s, u"--history"_s, u"{url}"_s}, 1,
            "must end in .csv or .json");
        row("a history of a newer Quillmark", "newer tables", exportCsv, 1, "made by a newer Quillmark");
        row("not a history address", "", {u"--export-history"_s, u"{out}/x.csv"_s, u"--history"_s, u"mysql://x"_s}, 2,
            "not a history address");
    }

    // An SQLite history named without its folder, on the command line or in
    // QUILLMARK_HISTORY, lies in the folder the bench started in, wherever the
    // process's current folder is.
    void relativeHistoryFileLiesInTheStartupFolder()
    {
        const platform::StartupFolder bench(at(u"bench"_s));
        for (const QString &url : {u"sqlite:h.sqlite"_s, u"h.sqlite"_s, u"sqlite:db/../h.sqlite"_s})
            QCOMPARE(history::chosenLocation(url, bench)->path, at(u"bench/h.sqlite"_s));
        QCOMPARE(history::chosenLocation(u"sqlite:/elsewhere/h.sqlite"_s, bench)->path, u"/elsewhere/h.sqlite"_s);
        qputenv("QUILLMARK_HISTORY", "sqlite:h.sqlite");
        const auto unset = qScopeGuard([] { qunsetenv("QUILLMARK_HISTORY"); });
        QCOMPARE(history::chosenLocation({}, bench)->path, at(u"bench/h.sqlite"_s));
    }

    void scriptsRunWithoutADisplay()
    {
        QFETCH(QString, backend);
        QFETCH(QString, before);
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        const QString url = newHistory(backend), file = at(u"Batch 7.csv"_s);
        writeFile(file, relays(4, 3));
        {
            history::Store store(*history::Location::parse(url), u"test-before"_s);
            QVERIFY(store.open());
            if (before == "import"_L1)
                QVERIFY(history::importReportFile(store, file, 4).ok);
            if (before == "newer tables"_L1)
                QVERIFY(QSqlQuery(store.database()).exec(u"UPDATE schema_version SET version = 99"_s));
        }
        for (QString &a : arguments)
            a.replace(u"{url}"_s, url).replace(u"{file}"_s, file).replace(u"{out}"_s, m_dir->path());
        const auto [exitCode, out] = runScript(arguments, m_dir->path(), url);
        QTEST(exitCode, "exitCode");
        QVERIFY2(out.startsWith(u"quillmark: "_s) && out.count(u'\n') == 1, qPrintable(out));
        QVERIFY2(out.contains(said.replace(u"{out}"_s, m_dir->path())), qPrintable(out));
        if (arguments.contains(u"--since"_s) && exitCode == 0)
            QCOMPARE(readFile(at(u"out.csv"_s)).count('\n'), 4);
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
