/*
 * Checks that the rows of the effect and mask tables name icons that load from the resources in
 * three places, and that no name is used twice. The slot looks up each row's icon once per place
 * and hands the name to a helper that tries to load the pictures.
 */
#include "canvas/EffectTable.h"

#include <QImage>
#include <QSet>
#include <QTest>

#include <iterator>

using namespace EffectTable;

class EffectTableTest : public QObject
{
    Q_OBJECT

private slots:
    void everyIconInTheSkin();
};

namespace {

// A button has a picture for each of its three states; the display one of its own.
void verifyInSkin(const QString& name, Place place)
{
    // When this fails it leaves the helper, not the slot, so the caller goes on to the next row.
    QVERIFY2(!name.isEmpty(), "a row without an icon");
    const QStringList folders = place == Display
        ? QStringList { QStringLiteral("OSD") }
        : QStringList { QStringLiteral("Normal"), QStringLiteral("Over"), QStringLiteral("Click") };
    for (const QString& folder : folders) {
        const QString path = QStringLiteral(":/icons/%1/%2.png").arg(folder, name);
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
}

} // namespace

void EffectTableTest::everyIconInTheSkin()
{
    // A set drops duplicates, so one shared name leaves it smaller than three times the rows.
    QSet<QString> names;
    for (const Place place : { PanelButton, ToolButton, Display }) {
        for (const EffectRow& row : effects) {
            verifyInSkin(effectIcon(row.mode, place), place);
            names.insert(effectIcon(row.mode, place));
        }
        for (const MaskRow& row : masks) {
            verifyInSkin(maskIcon(row.mode, place), place);
            names.insert(maskIcon(row.mode, place));
        }
    }
    // No two rows or places share a look.
    QCOMPARE(names.size(), 3 * int(std::size(effects) + std::size(masks)));
}

QTEST_GUILESS_MAIN(EffectTableTest)
#include "tst_effecttable.moc"
