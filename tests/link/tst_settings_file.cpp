#include "link/settings_file.h"
#include "support/settings_fixture.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

}  // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void bytes_data();
    void bytes();
    void writeThenRead_data();
    void writeThenRead();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
};

void TestSettingsFile::read_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("wellFormed");

    QTest::newRow("as written: 4,9600 CR LF") << true << QByteArray("4,9600\r\n") << 4 << 9600 << true;
    QTest::newRow("no line break: 3,0") << true << QByteArray("3,0") << 3 << 0 << true;
    QTest::newRow("blanks around fields") << true << QByteArray(" 4 , 9600") << 4 << 9600 << true;
    QTest::newRow("fields on two lines") << true << QByteArray("5\r\n19200\r\n") << 5 << 19200 << true;
    QTest::newRow("negative port") << true << QByteArray("-3,9600\r\n") << -3 << 9600 << true;
    QTest::newRow("16-bit limits") << true << QByteArray("-32768,32767") << -32768 << 32767 << true;
    QTest::newRow("missing file") << false << QByteArray() << 0 << 0 << false;
    QTest::newRow("empty file") << true << QByteArray() << 0 << 0 << false;
    QTest::newRow("one field only") << true << QByteArray("4\r\n") << 4 << 0 << false;
    QTest::newRow("port not a number") << true << QByteArray("abc,9600") << 0 << 9600 << false;
    QTest::newRow("baud not a number") << true << QByteArray("4,x") << 4 << 0 << false;
    QTest::newRow("port with a fraction") << true << QByteArray("4.5,9600") << 0 << 9600 << false;
    QTest::newRow("port above 32767") << true << QByteArray("70000,9600") << 0 << 9600 << false;
    QTest::newRow("baud above 32767") << true << QByteArray("4,40000") << 4 << 0 << false;
    QTest::newRow("binary garbage")
        << true << QByteArray::fromHex("00FF2C81FE0D0A7F") << 0 << 0 << false;
    QTest::newRow("1 MB of digits") << true << QByteArray(1024 * 1024, '7') << 0 << 0 << false;
}

void TestSettingsFile::read()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(int, port);
    QFETCH(int, baud);
    QFETCH(bool, wellFormed);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = settingsFilePath(folder.path());
    if (exists)
        QVERIFY(writeFileContent(path, content));

    const CommSettingsRead found = readCommSettings(path);
    QCOMPARE(found.fileFound, exists);
    QCOMPARE(int(found.settings.portNumber), port);
    QCOMPARE(int(found.settings.baudRate), baud);
    QCOMPARE(found.wellFormed, wellFormed);
}

void TestSettingsFile::bytes_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("34 2C 39 36 30 30 0D 0A") << 4 << 9600 << QByteArray::fromHex("342C393630300D0A");
    QTest::newRow("35 2C 31 39 32 30 30 0D 0A")
        << 5 << 19200 << QByteArray::fromHex("352C31393230300D0A");
    QTest::newRow("2D 31 2C 30 0D 0A") << -1 << 0 << QByteArray::fromHex("2D312C300D0A");
}

void TestSettingsFile::bytes()
{
    QFETCH(int, port);
    QFETCH(int, baud);
    QFETCH(QByteArray, expected);
    const CommSettings settings{static_cast<std::int16_t>(port), static_cast<std::int16_t>(baud)};

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = settingsFilePath(folder.path());
    QVERIFY(writeFileContent(path, "an older and much longer content\r\n"));

    QCOMPARE(commSettingsBytes(settings), expected);
    const std::optional<SettingsWriteFailure> error = writeCommSettings(path, settings);
    QVERIFY2(!error, qPrintable(error ? error->systemReason : QString()));
    QCOMPARE(fileContent(path), expected);
}

void TestSettingsFile::writeThenRead_data()
{
    QTest::addColumn<QString>("subfolder");

    QTest::newRow("into an existing folder") << QString();
    // The user's folder on a first save: ~/.config, then tv4182e in it.
    QTest::newRow("into folders not made yet") << QStringLiteral("/.config/tv4182e");
}

void TestSettingsFile::writeThenRead()
{
    QFETCH(QString, subfolder);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = settingsFilePath(folder.path() + subfolder);
    const std::optional<SettingsWriteFailure> error = writeCommSettings(path, {16, 14400});
    QVERIFY2(!error, qPrintable(error ? error->systemReason : QString()));

    const CommSettingsRead found = readCommSettings(path);
    QVERIFY(found.wellFormed);
    QCOMPARE(int(found.settings.portNumber), 16);
    QCOMPARE(int(found.settings.baudRate), 14400);
    QCOMPARE(fileContent(path), QByteArray("16,14400\r\n"));
}

void TestSettingsFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("folderIsAFile");

    // Permission bits do not stop root, so the failures are made otherwise.
    QTest::newRow("folder is a regular file") << true;
    QTest::newRow("disk full while writing") << false;
}

void TestSettingsFile::failedWriteKeepsOldFile()
{
    QFETCH(bool, folderIsAFile);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray oldContent("3,4800\r\n");

    std::optional<SettingsWriteFailure> error;
    QString path;
    if (folderIsAFile) {
        const QString notAFolder = folder.filePath(QStringLiteral("plain"));
        QVERIFY(writeFileContent(notAFolder, oldContent));
        path = settingsFilePath(notAFolder);
        error = writeCommSettings(path, {4, 9600});
        QCOMPARE(fileContent(notAFolder), oldContent);
    } else {
        path = settingsFilePath(folder.path());
        QVERIFY(writeFileContent(path, oldContent));
        const FileSizeLimit diskFull(4);
        error = writeCommSettings(path, {5, 19200});
        QCOMPARE(fileContent(path), oldContent);
    }
    QVERIFY(error.has_value());
    QCOMPARE(error->path, path);
    QVERIFY(!error->systemReason.isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

QTEST_APPLESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
