// The virtual sensor's Modbus TCP front end, with the test playing both its
// client and its serial line: a reply whose bytes stall on the line for
// longer than a frame's silence (the paced sensor's timer on a busy machine)
// still goes back whole, unless the reply is split on purpose.
#include "gateway_front_end.h"
#include "sim_test_bytes.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Waits for `fd` to be readable and reads what is there; empty after `limit`.
QByteArray readWithin(int fd, std::chrono::milliseconds limit)
{
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, int(limit.count())) <= 0)
        return {};
    char buffer[256];
    const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return count > 0 ? QByteArray(buffer, count) : QByteArray();
}

bool sendAll(int fd, const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

int connectTo(const std::string& address)
{
    const auto port = quint16(std::stoi(address.substr(address.rfind(':') + 1)));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

class TestSimGateway : public QObject {
    Q_OBJECT

private slots:
    void stalledReplyKeptWhole_data();
    void stalledReplyKeptWhole();
};

void TestSimGateway::stalledReplyKeptWhole_data()
{
    QTest::addColumn<bool>("keepWhole");
    QTest::addColumn<QByteArray>("answer");  // the ADU back, hex; empty: none

    // Transaction 00 07, unit 1, the reading's 12 bytes of registers.
    QTest::newRow("paced: one answer") << true
                                       << QByteArray("00 07 00 00 00 0F 01 03 0C 08 51 16 C4 10 21 00 65 00 F1 0A E8");
    QTest::newRow("--split: two pieces, neither checks, no answer") << false << QByteArray();
}

void TestSimGateway::stalledReplyKeptWhole()
{
    QFETCH(bool, keepWhole);
    QFETCH(QByteArray, answer);

    sim::GatewayFrontEnd gateway(9600, keepWhole);
    std::string error;
    QVERIFY2(gateway.listen(*sim::parseListenAddress("tcp://127.0.0.1:0"), error), error.c_str());
    gateway.start();
    const int client = connectTo(gateway.address());
    QVERIFY(client >= 0);

    QVERIFY(sendAll(client, "00 07 00 00 00 06 01 03 00 00 00 06"));
    QCOMPARE(readWithin(gateway.lineFd(), 2000ms).toHex(' ').toUpper(), withCrc("01 03 00 00 00 06"));
    // The reply, its bytes stalled after the ninth for 30 ms: more than
    // seven frames' silence at 9600 baud (4 ms).
    const QByteArray reply = QByteArray::fromHex(withCrc("01 03 0C 08 51 16 C4 10 21 00 65 00 F1 0A E8"));
    QVERIFY(sendAll(gateway.lineFd(), reply.left(9).toHex()));
    std::this_thread::sleep_for(30ms);
    QVERIFY(sendAll(gateway.lineFd(), reply.mid(9).toHex()));

    // The front end gives up on a reply after a second.
    const QByteArray back = readWithin(client, 1500ms);
    QCOMPARE(back.toHex(' ').toUpper(), answer);
    ::close(client);
    gateway.stop();
}

QTEST_APPLESS_MAIN(TestSimGateway)
#include "tst_sim_gateway.moc"
