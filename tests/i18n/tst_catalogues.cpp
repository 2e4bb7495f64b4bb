/*
 * Checks the translation catalogues in the source tree against the texts in the code.
 * initTestCase() runs lupdate into a temporary .ts file and keeps its messages in sourceTexts,
 * which the comparison and the check for untranslated texts then read; QtTest skips the tests if
 * that step fails. readCatalogue() parses the extracted file and the catalogues alike, so both
 * sides are compared in the same form. The check of the Taiwanese characters needs only its own
 * catalogue. The REVUZA_ macros, which the build has to define, give the paths and the lupdate
 * program.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Message
{
    QString context;
    QString source;
    QString translation;
    // The type attribute of the translation element, such as "unfinished"; empty for a finished
    // translation.
    QString type;
};

// Every message of a .ts file, in file order; an empty list and a message in *error when the file
// is not well-formed.
QList<Message> readCatalogue(const QString& path, QString* language, QString* error)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        // A message is stored at its end tag, when its source and translation have been read.
        if (xml.isEndElement() && xml.name() == QLatin1String("message"))
            messages << message;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("TS")) {
            *language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (xml.name() == QLatin1String("name")) {
            // The name element comes before the messages of its context, so the value holds for
            // each message up to the next name.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Starting afresh keeps a message without a translation element from taking over the
            // previous one's text.
            message = Message { context, QString(), QString(), QString() };
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attributes must be read first: readElementText() moves the reader on to the end
            // tag. It also raises an error on child elements, so a plural message with its
            // numerusform entries ends the reading with an error.
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
        }
    }
    // Messages read before an error stay in the list, so callers test *error before they use it.
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// Identifies a message by context and source text, so the same word in two windows counts as two
// messages.
QString key(const Message& message)
{
    return message.context + QLatin1String(" / ") + message.source;
}

// Being a set, the result ignores order and repetition: "%1 of %2" and "%2: %1" agree, while a
// translation that drops %2 differs. "%10" is one placeholder, not %1 and a zero.
QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QSet<QString> found;
    for (auto match = marker.globalMatch(text); match.hasNext();)
        found << match.next().captured();
    return found;
}

} // namespace

// The six catalogues against the texts the sources hand to tr(), as lupdate reads them now.
class CataloguesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogueMatchesSources_data();
    void catalogueMatchesSources();
    void untranslatedTextsStayOut();
    void traditionalCharactersForTaiwan();

private:
    QTemporaryDir scratch;
    QList<Message> sourceTexts;
};

void CataloguesTest::initTestCase()
{
    QVERIFY(scratch.isValid());
    const QString extracted = scratch.filePath(QStringLiteral("sources.ts"));
    QStringList arguments { QStringLiteral("-silent"), QStringLiteral("-no-obsolete"),
        QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-I"),
        QStringLiteral(REVUZA_SOURCE_DIR) };
    // The macro holds the directories in one string separated by spaces, so a directory name
    // cannot contain a space.
    arguments << QStringLiteral(REVUZA_TRANSLATED_DIRS).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    arguments << QStringLiteral("-ts") << extracted;
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(REVUZA_SOURCE_DIR));
    lupdate.start(QStringLiteral(REVUZA_LUPDATE), arguments);
    // This is also false when lupdate could not be started, and errorString() then tells why.
    QVERIFY2(lupdate.waitForFinished(60000), qPrintable(lupdate.errorString()));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(lupdate.exitStatus(), QProcess::NormalExit);
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

    QString language;
    QString error;
    sourceTexts = readCatalogue(extracted, &language, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // With no texts extracted, untranslatedTextsStayOut() would pass without checking anything.
    QVERIFY(!sourceTexts.isEmpty());
}

// The language column is what the TS element must declare; it carries the region, which most file
// names lack.
void CataloguesTest::catalogueMatchesSources_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-tw") << "VZR5L_zh-tw.ts"
                           << "zh_TW";
    QTest::newRow("fr") << "VZR5L_fr.ts"
                        << "fr_FR";
    QTest::newRow("ja") << "VZR5L_ja.ts"
                        << "ja_JP";
    QTest::newRow("de") << "VZR5L_de.ts"
                        << "de_DE";
    QTest::newRow("es") << "VZR5L_es.ts"
                        << "es_ES";
    QTest::newRow("ru") << "VZR5L_ru.ts"
                        << "ru_RU";
}

void CataloguesTest::catalogueMatchesSources()
{
    QFETCH(QString, file);
    QFETCH(QString, language);
    const QString path = QStringLiteral(REVUZA_SOURCE_DIR "/resources/translations/") + file;
    QString declared;
    QString error;
    const QList<Message> catalogue = readCatalogue(path, &declared, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(declared, language);

    // Faults are collected rather than failing at the first, so one run lists them all.
    QStringList faults;
    QSet<QString> carried;
    for (const Message& message : catalogue) {
        if (carried.contains(key(message)))
            faults << QStringLiteral("twice: ") + key(message);
        carried << key(message);
        // Any type at all is a fault, and a message gets at most one fault from this chain, the
        // first that applies.
        if (!message.type.isEmpty())
            faults << message.type + QStringLiteral(": ") + key(message);
        else if (message.translation.trimmed().isEmpty())
            faults << QStringLiteral("no translation: ") + key(message);
        else if (placeholders(message.translation) != placeholders(message.source))
            faults << QStringLiteral("placeholders differ: ") + key(message);
    }
    // The comparison runs both ways. A text changed in the code from "Live" to "Live view" shows
    // up twice: the new one as missing, the old one as not in the sources.
    QSet<QString> wanted;
    for (const Message& message : sourceTexts) {
        wanted << key(message);
        if (!carried.contains(key(message)))
            faults << QStringLiteral("missing: ") + key(message);
    }
    for (const QString& entry : carried) {
        if (!wanted.contains(entry))
            faults << QStringLiteral("not in the sources: ") + entry;
    }
    // A QSet has no fixed order, so sorting keeps the report the same from run to run.
    faults.sort();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void CataloguesTest::untranslatedTextsStayOut()
{
    // Scales, counters, resolution names and effect names are shown as they stand in every language.
    const QSet<QString> fixed { QStringLiteral("1     2     5    10    15    30  sec."),
        QStringLiteral("0/0"), QStringLiteral("%1/%2"), QStringLiteral("XGA 1024 x 768"),
        QStringLiteral("HD 1280 x 720"), QStringLiteral("FHD 1920 x 1080"), QStringLiteral("B & W"),
        QStringLiteral("Negative"), QStringLiteral("Mosaic") };
    for (const Message& message : sourceTexts) {
        QVERIFY2(!fixed.contains(message.source), qPrintable(key(message)));
        // "Color" may be handed to tr() in the text tool's window only; in another context it
        // fails the test.
        if (message.source == QLatin1String("Color"))
            QCOMPARE(message.context, QStringLiteral("TextToolWindow"));
    }
}

void CataloguesTest::traditionalCharactersForTaiwan()
{
    // Big5 holds the traditional characters and none of the simplified-only ones.
    QTextCodec* big5 = QTextCodec::codecForName("Big5");
    // Qt can be built without this codec; the test then fails instead of passing unchecked.
    QVERIFY(big5);
    QString language;
    QString error;
    const QList<Message> catalogue = readCatalogue(
        QStringLiteral(REVUZA_SOURCE_DIR "/resources/translations/VZR5L_zh-tw.ts"), &language, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const Message& message : catalogue) {
        // Going character by character lets the failure name the one that does not belong.
        for (const QChar c : message.translation)
            QVERIFY2(big5->canEncode(c), qPrintable(key(message) + QStringLiteral(": ") + c));
    }
}

QTEST_GUILESS_MAIN(CataloguesTest)
#include "tst_catalogues.moc"
