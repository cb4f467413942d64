// Where comm.set and the ports folder are looked for: beside the program when
// a comm.set is already there, else in the user's configuration folder.
#include "link/settings_location.h"
#include "support/settings_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsLocation : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void userFolder_data();
    void userFolder();
};

void TestSettingsLocation::choice_data()
{
    QTest::addColumn<QString>("besideProgram");  // "file", "empty file", "folder" or nothing
    QTest::addColumn<QByteArray>("portDirFromEnvironment");
    QTest::addColumn<QString>("settingsIn");  // "program" or "user"
    QTest::addColumn<QString>("portsIn");     // "program", "user" or "environment"

    QTest::newRow("comm.set beside the program") << "file" << QByteArray() << "program" << "program";
    QTest::newRow("empty comm.set beside the program") << "empty file" << QByteArray() << "program" << "program";
    QTest::newRow("none beside: an installed program") << "" << QByteArray() << "user" << "user";
    // A folder that only looks like the settings file does not hold them.
    QTest::newRow("a folder named comm.set beside") << "folder" << QByteArray() << "user" << "user";
    QTest::newRow("environment names the ports, comm.set beside")
        << "file" << QByteArray("/dev/serial-links") << "program" << "environment";
    QTest::newRow("environment names the ports, none beside")
        << "" << QByteArray("/dev/serial-links") << "user" << "environment";
}

void TestSettingsLocation::choice()
{
    QFETCH(QString, besideProgram);
    QFETCH(QByteArray, portDirFromEnvironment);
    QFETCH(QString, settingsIn);
    QFETCH(QString, portsIn);

    QTemporaryDir program;
    QTemporaryDir home;
    QVERIFY(program.isValid() && home.isValid());
    // The program's old ports folder alone does not keep the settings there.
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("ports")));
    if (besideProgram == QLatin1String("file"))
        writeCommSet(program, "4,9600\r\n");
    else if (besideProgram == QLatin1String("empty file"))
        writeCommSet(program, "");
    else if (besideProgram == QLatin1String("folder"))
        QVERIFY(QDir(program.path()).mkdir(QStringLiteral("comm.set")));
    const QString user = home.filePath(QStringLiteral(".config/tv4182e"));

    const SettingsLocation location
        = chooseSettingsLocation(program.path(), user, QString::fromLocal8Bit(portDirFromEnvironment));

    const QString settingsFolder = settingsIn == QLatin1String("program") ? program.path() : user;
    QCOMPARE(location.settingsFile, settingsFolder + QStringLiteral("/comm.set"));
    const QString portsFolder = portsIn == QLatin1String("environment")
                                    ? QString::fromLocal8Bit(portDirFromEnvironment)
                                    : (portsIn == QLatin1String("program") ? program.path() : user)
                                          + QStringLiteral("/ports");
    QCOMPARE(location.portsFolder, portsFolder);
    // Choosing makes nothing.
    QVERIFY(!QFileInfo::exists(user));
}

void TestSettingsLocation::userFolder_data()
{
    QTest::addColumn<bool>("xdgConfigHomeSet");

    QTest::newRow("XDG_CONFIG_HOME set") << true;
    QTest::newRow("only HOME set") << false;
}

void TestSettingsLocation::userFolder()
{
    QFETCH(bool, xdgConfigHomeSet);
    QTemporaryDir home;
    QTemporaryDir config;
    QVERIFY(home.isValid() && config.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    if (xdgConfigHomeSet)
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    else
        qunsetenv("XDG_CONFIG_HOME");

    const QString folder = userSettingsFolder();

    qputenv("HOME", oldHome);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(folder, xdgConfigHomeSet ? config.filePath(QStringLiteral("tv4182e"))
                                      : home.filePath(QStringLiteral(".config/tv4182e")));
}

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "tst_settings_location.moc"
