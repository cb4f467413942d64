// The calibration profile: its file round trip, every refusal of a document,
// and what an apply writes.
#include "device/calibration_profile.h"
#include "protocol/register_map.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>

// Registers the enum with Qt's meta-type system, which addColumn and QFETCH need to hold it in the
// data table.
Q_DECLARE_METATYPE(ProfileProblem)

namespace {

// A sensor as shipped, by parameter index.
constexpr std::array<int, kParameterCount> kFactory{10000, 10000, 0, 4000, 20000, 0, 3000, 0,
                                                    0,     10000, 0, 0, 400,  2000, 0, 3600};

// Pairs each raw value with its index from 0 up, the form that profileFromSensor and
// profileChanges take for what the sensor holds.
std::vector<ParameterValue> sensorHolding(std::array<int, kParameterCount> raw)
{
    std::vector<ParameterValue> values;
    for (int index = 0; index < kParameterCount; ++index)
        values.push_back({index, raw[std::size_t(index)]});
    return values;
}

// A fixed time, so the saved field written out is predictable and compares equal after reading
// back.
const QDateTime kSaved = QDateTime::fromString(QStringLiteral("2026-12-14T06:20:00Z"), Qt::ISODate);

// A good document, changed by `edit`.
QByteArray documentWith(const std::function<void(QJsonObject& root, QJsonObject& parameters)>& edit)
{
    // Built from the factory values and parsed again, so every edit starts from a document that
    // reads without a problem.
    QJsonObject root =
        QJsonDocument::fromJson(profileDocument(profileFromSensor(sensorHolding(kFactory), 1, kSaved))).object();
    QJsonObject parameters = root.value(QStringLiteral("parameters")).toObject();
    if (edit)
        edit(root, parameters);
    // The edited copy goes back only while root still holds an object there, so an edit that
    // replaces parameters with an array, as in the list row, is kept.
    if (root.value(QStringLiteral("parameters")).isObject())
        root.insert(QStringLiteral("parameters"), parameters);
    return QJsonDocument(root).toJson();
}

QByteArray parameterSetTo(const QString& name, const QJsonValue& value)
{
    // insert adds the name if it is absent, so an unknown name sits beside all the known ones
    // rather than replacing any.
    return documentWith([&](QJsonObject&, QJsonObject& parameters) { parameters.insert(name, value); });
}

}  // namespace

class TestCalibrationProfile : public QObject {
    Q_OBJECT
private slots:
    void fileRoundTrip();
    void savingWhereNothingCanBeWritten();
    void savedOnlyToARegularFileOrANewName();
    void readNoFurtherThanAProfileCouldBe();
    void refusedDocuments_data();
    void refusedDocuments();
    void changesToApply_data();
    void changesToApply();
};

// What the sensor holds is written in the window's units and read back as
// the same register values.
void TestCalibrationProfile::fileRoundTrip()
{
    // Scales read as raw / 10000 (12000 is 1.2, 5 is 0.0005); offsets above 32768 read as raw
    // minus 65535, so 65534 is -1, 32769 is -32766 and 65535 folds to 0.
    std::array<int, kParameterCount> raw = kFactory;
    raw[1] = 12000;  // wind_speed.scale 1.2
    raw[7] = 65534;  // temperature.offset -1
    raw[9] = 5;      // illuminance.scale 0.0005
    raw[10] = 32769; // illuminance.offset -32766
    raw[11] = 65535; // pressure.offset, shown as 0
    const CalibrationProfile saved = profileFromSensor(sensorHolding(raw), 7, kSaved);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("profile.json"));
    // saveProfileFile returns a failure only when it cannot save, so an empty result means the
    // file was written.
    QVERIFY(!saveProfileFile(path, saved));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Matched as text, so the spacing after each colon and the trailing commas are part of the
    // expected form, and scales and offsets appear in display units, as 1.2 and -1.
    for (const char* expected : {"\"device\": \"TV4182E\"", "\"saved\": \"2026-12-14T06:20:00Z\"", "\"address\": 7",
                                 "\"wind_speed.scale\": 1.2,", "\"temperature.offset\": -1,",
                                 "\"wind_speed.range_high\": 3000,", "\"wind_speed.voltage\": 1,",
                                 "\"pressure.offset\": 0,"})
        QVERIFY2(text.contains(expected), expected);

    const ProfileRead read = readProfileFile(path);
    QCOMPARE(read.problem, ProfileProblem::None);
    QCOMPARE(read.profile.address, 7);
    QCOMPARE(read.profile.saved, kSaved);
    // values hold the display-unit numbers, and they come back from the file unchanged.
    QCOMPARE(read.profile.values, saved.values);
    // Starts at 1, leaving out index 0, the voltage that the changesToApply rows show is never
    // written; every other index must give back the raw value it came from.
    for (int index = 1; index < kParameterCount; ++index) {
        const int expected = index == 11 ? 0 : raw[std::size_t(index)];  // 65535 reads as 0: written as 0
        QCOMPARE(int(profileRegisterValue(read.profile, index)), expected);
    }
    // Saved again over the old file, it is replaced whole.
    QVERIFY(!saveProfileFile(path, read.profile));
    QCOMPARE(readProfileFile(path).profile.values, saved.values);
}

void TestCalibrationProfile::savingWhereNothingCanBeWritten()
{
    QTemporaryDir folder;
    // The folder named in the path does not exist, so the write itself fails.
    const QString path = folder.filePath(QStringLiteral("missing/profile.json"));
    const std::optional<SaveFailure> failure = saveProfileFile(path, profileFromSensor(sensorHolding(kFactory), 1, kSaved));
    QVERIFY(failure && !failure->reason.isEmpty());
    // The target still counts as one that takes a profile, so the failure comes from the write and
    // not from the kind of path.
    QVERIFY(takesAProfile(failure->target));
    // Nothing is left behind: neither the missing folder nor any partly written file.
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestCalibrationProfile::savedOnlyToARegularFileOrANewName()
{
    QTemporaryDir folder;
    const auto at = [&](const char* name) { return folder.filePath(QLatin1String(name)); };
    QFile regular(at("regular.json"));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    QVERIFY(QDir().mkdir(at("folder")));
    // mkfifo makes a named pipe with owner read and write, a kind of path a profile must not be
    // written into.
    QCOMPARE(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    QVERIFY(QFile::link(at("regular.json"), at("to regular")));
    QVERIFY(QFile::link(at("fifo"), at("to fifo")));
    QVERIFY(QFile::link(at("nothing"), at("dangling")));

    QCOMPARE(saveTarget(at("new.json")), SaveTarget::NewName);
    QCOMPARE(saveTarget(at("regular.json")), SaveTarget::RegularFile);
    // Links are followed: each takes the kind of its target, and a dangling one counts as a new
    // name.
    QCOMPARE(saveTarget(at("to regular")), SaveTarget::RegularFile);
    QCOMPARE(saveTarget(at("dangling")), SaveTarget::NewName);
    QCOMPARE(saveTarget(at("folder")), SaveTarget::Directory);
    QCOMPARE(saveTarget(at("fifo")), SaveTarget::Fifo);
    QCOMPARE(saveTarget(at("to fifo")), SaveTarget::Fifo);

    const CalibrationProfile profile = profileFromSensor(sensorHolding(kFactory), 1, kSaved);
    const std::optional<SaveFailure> refused = saveProfileFile(at("to fifo"), profile);
    QVERIFY(refused);
    // The refusal names the fifo the link leads to, and the fifo stays in place rather than being
    // replaced by a regular file.
    QCOMPARE(refused->target, SaveTarget::Fifo);
    QCOMPARE(saveTarget(at("fifo")), SaveTarget::Fifo);
    // Saving through a link to a regular file succeeds, and the profile lands in the file the link
    // points to.
    QVERIFY(!saveProfileFile(at("to regular"), profile));
    QCOMPARE(readProfileFile(at("regular.json")).problem, ProfileProblem::None);
}

void TestCalibrationProfile::readNoFurtherThanAProfileCouldBe()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("profile.json"));
    QVERIFY(!saveProfileFile(path, profileFromSensor(sensorHolding(kFactory), 1, kSaved)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // Blanks up to the limit still make a profile; one more byte does not.
    QVERIFY(file.write(QByteArray(kLargestProfileBytes - file.size(), ' ')) > 0);
    file.close();
    QCOMPARE(readProfileFile(path).problem, ProfileProblem::None);
    QVERIFY(file.open(QIODevice::Append) && file.write(" ") == 1);
    file.close();
    QCOMPARE(readProfileFile(path).problem, ProfileProblem::TooLarge);
    // For a file that cannot be opened, name carries the file's error text, here Qt's wording for
    // an empty file name.
    QCOMPARE(readProfileFile(QString()).name, QStringLiteral("No file name specified"));
}

void TestCalibrationProfile::refusedDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<ProfileProblem>("problem");
    QTest::addColumn<QString>("name");

    using enum ProfileProblem;
    using Edit = std::function<void(QJsonObject&, QJsonObject&)>;
    const auto rootSet = [](const char* key, const QJsonValue& value) -> Edit {
        return [=](QJsonObject& root, QJsonObject&) { root.insert(QLatin1String(key), value); };
    };
    QTest::newRow("cut short") << documentWith({}).chopped(20) << Damaged << "";
    QTest::newRow("an array") << QByteArray("[1, 2]") << Damaged << "";
    QTest::newRow("empty") << QByteArray() << Damaged << "";
    // A missing device gives WrongDevice with an empty name, while another device gives its own
    // name.
    QTest::newRow("no device") << documentWith([](QJsonObject& root, QJsonObject&) { root.remove("device"); })
                               << WrongDevice << "";
    QTest::newRow("another device") << documentWith(rootSet("device", "TV4183")) << WrongDevice << "TV4183";
    QTest::newRow("saved not a time") << documentWith(rootSet("saved", "yesterday")) << BadField << "saved";
    QTest::newRow("saved a number") << documentWith(rootSet("saved", 20261214)) << BadField << "saved";
    // 0 and 248 lie just outside the Modbus unicast addresses 1 to 247; 1.5 and the text "1" are
    // refused for their type, not their size.
    QTest::newRow("address 0") << documentWith(rootSet("address", 0)) << BadField << "address";
    QTest::newRow("address 248") << documentWith(rootSet("address", 248)) << BadField << "address";
    QTest::newRow("address 1.5") << documentWith(rootSet("address", 1.5)) << BadField << "address";
    QTest::newRow("address as text") << documentWith(rootSet("address", "1")) << BadField << "address";
    QTest::newRow("parameters a list") << documentWith(rootSet("parameters", QJsonArray{1, 2})) << BadField
                                       << "parameters";
    QTest::newRow("one missing")
        << documentWith([](QJsonObject&, QJsonObject& parameters) { parameters.remove("humidity.offset"); })
        << MissingParameter << "humidity.offset";
    // The read-only voltage is never written, yet it still has to be present.
    QTest::newRow("read only one missing")
        << documentWith([](QJsonObject&, QJsonObject& parameters) { parameters.remove("wind_speed.voltage"); })
        << MissingParameter << "wind_speed.voltage";
    QTest::newRow("unknown name") << parameterSetTo("humidity.ofset", 0) << UnknownParameter << "humidity.ofset";
    // temperature names a measurement, not a parameter, so it is unknown here even though it is
    // spelled right.
    QTest::newRow("a measurement") << parameterSetTo("temperature", 20) << UnknownParameter << "temperature";
    QTest::newRow("value as text") << parameterSetTo("wind_speed.scale", "1.2") << NotANumber << "wind_speed.scale";
    QTest::newRow("value null") << parameterSetTo("humidity.offset", QJsonValue()) << NotANumber << "humidity.offset";
    QTest::newRow("read only as text") << parameterSetTo("wind_speed.voltage", "1") << NotANumber
                                       << "wind_speed.voltage";
    // Scales are stored as value times 10000 in 16 bits, so 6.5536 needs 65536 and 7 needs 70000,
    // both past 65535.
    QTest::newRow("scale 7") << parameterSetTo("illuminance.scale", 7) << NotWritable << "illuminance.scale";
    QTest::newRow("scale 6.5536") << parameterSetTo("illuminance.scale", 6.5536) << NotWritable
                                   << "illuminance.scale";
    // 65535 as an offset would read back as 0, and -32767 would need raw 32768, which reads as
    // +32768.
    QTest::newRow("offset 65535 reads 0") << parameterSetTo("temperature.offset", 65535) << NotWritable
                                          << "temperature.offset";
    QTest::newRow("offset -32767 reads 32768") << parameterSetTo("temperature.offset", -32767) << NotWritable
                                               << "temperature.offset";
    QTest::newRow("offset -1.5 reads -1") << parameterSetTo("pressure.offset", -1.5) << NotWritable
                                          << "pressure.offset";
    // Range values are stored as they are, from 0 to 65535, so -1 and 65536 fall just outside.
    QTest::newRow("unsigned -1") << parameterSetTo("wind_direction.range_low", -1) << NotWritable
                                 << "wind_direction.range_low";
    QTest::newRow("unsigned 65536") << parameterSetTo("wind_speed.voltage_high", 65536) << NotWritable
                                    << "wind_speed.voltage_high";
}

void TestCalibrationProfile::refusedDocuments()
{
    QFETCH(QByteArray, document);
    QFETCH(ProfileProblem, problem);
    QFETCH(QString, name);

    const ProfileRead read = readProfileDocument(document);
    QCOMPARE(read.problem, problem);
    // A document that does not parse carries some text in name, while parsed JSON that is not an
    // object carries none.
    if (problem == ProfileProblem::Damaged)
        QCOMPARE(read.name.isEmpty(), document.startsWith('['));
    else
        QCOMPARE(read.name, name);
    // The faces word the field and the range from the refusal itself.
    const QMap<QString, ProfileField> fields{
        {"saved", ProfileField::Saved}, {"address", ProfileField::Address}, {"parameters", ProfileField::Parameters}};
    // field is set only for BadField, and it names the same field the row names.
    QCOMPARE(read.field.has_value(), problem == ProfileProblem::BadField);
    if (read.field)
        QCOMPARE(*read.field, fields.value(name));
    // range is set only for NotWritable and must equal settableRange for the named parameter,
    // which every such row names correctly.
    QCOMPARE(read.range.has_value(), problem == ProfileProblem::NotWritable);
    if (read.range) {
        const std::optional<SettableRange> range = settableRange(indexInKind(parameterNamed(name)->reg));
        QCOMPARE(read.range->lowest, range->lowest);
        QCOMPARE(read.range->highest, range->highest);
    }
}

void TestCalibrationProfile::changesToApply_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<std::vector<int>>("sensorRaw");
    QTest::addColumn<std::vector<ParameterChange>>("changes");

    const std::vector<int> factory(kFactory.begin(), kFactory.end());
    std::vector<int> offsetFolded = factory;
    offsetFolded[7] = 65535;  // shows 0, as the profile's 0
    std::vector<int> otherVoltage = factory;
    otherVoltage[0] = 23456;

    // A profile read from the factory values asks for nothing on a factory sensor.
    QTest::newRow("the same") << documentWith({}) << factory << std::vector<ParameterChange>{};
    // The profile's voltage of 9.5 and the sensor's 23456 at index 0 both differ from factory, yet
    // no change is listed.
    QTest::newRow("the voltage is never written") << parameterSetTo("wind_speed.voltage", 9.5) << otherVoltage
                                                  << std::vector<ParameterChange>{};
    // The sensor's 65535 and the profile's 0 show the same offset, so no write is asked for.
    QTest::newRow("65535 shows as the profile's 0") << documentWith({}) << offsetFolded
                                                    << std::vector<ParameterChange>{};
    // Each change is the index, what the sensor holds, then what the profile asks: scale 1.2 is
    // raw 12000 and offset -1 is raw 65534.
    QTest::newRow("two differ")
        << documentWith([](QJsonObject&, QJsonObject& parameters) {
               parameters.insert("wind_speed.scale", 1.2);
               parameters.insert("temperature.offset", -1);
               parameters.insert("wind_direction.range_high", 3599.5);
           })
        << factory
        << std::vector<ParameterChange>{{1, 10000, 12000}, {7, 0, 65534}};  // 3599.5 goes to even: 3600
}

void TestCalibrationProfile::changesToApply()
{
    QFETCH(QByteArray, document);
    QFETCH(std::vector<int>, sensorRaw);
    QFETCH(std::vector<ParameterChange>, changes);

    const ProfileRead read = readProfileDocument(document);
    QCOMPARE(read.problem, ProfileProblem::None);
    std::array<int, kParameterCount> raw{};
    std::copy(sensorRaw.begin(), sensorRaw.end(), raw.begin());
    // The expected vector must match in both content and order.
    QCOMPARE(profileChanges(read.profile, sensorHolding(raw)), changes);
}

QTEST_GUILESS_MAIN(TestCalibrationProfile)
#include "tst_calibration_profile.moc"
