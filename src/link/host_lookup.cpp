#include "link/host_lookup.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {

// Where a lookup's answer meets whoever waits for it: the thread that looks
// the name up and the lookup object each hold it, so whichever ends last
// frees it.
struct AnswerBox {
    AnswerBox()
    {
        if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            pipe[0] = pipe[1] = -1;
    }
    ~AnswerBox()
    {
        for (const int end : pipe) {
            if (end >= 0)
                ::close(end);
        }
    }
    AnswerBox(const AnswerBox&) = delete;
    AnswerBox& operator=(const AnswerBox&) = delete;

    void put(HostLookup::Answer given)
    {
        {
            const std::lock_guard lock(mutex);
            answer = std::move(given);
        }
        const char ready = 1;
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], &ready, 1);
    }

    std::mutex mutex;
    std::optional<HostLookup::Answer> answer;
    int pipe[2]{-1, -1};
};

class BoxedHostLookup final : public HostLookup {
public:
    explicit BoxedHostLookup(std::shared_ptr<AnswerBox> box)
        : m_box(std::move(box))
    {
    }
    int descriptor() const override { return m_box->pipe[0]; }
    std::optional<Answer> answer() override
    {
        const std::lock_guard lock(m_box->mutex);
        return m_box->answer;
    }

private:
    std::shared_ptr<AnswerBox> m_box;
};

HostLookup::Answer systemLookup(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    HostLookup::Answer answer;
    if (status == EAI_NONAME || status == EAI_FAIL || status == EAI_NODATA) {
        answer.error = HostLookup::Answer::Error::NotFound;
        return answer;
    }
    if (status != 0) {
        answer.error = HostLookup::Answer::Error::Failed;
        answer.code = status;
        return answer;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        const QHostAddress address(entry->ai_addr);
        if (!address.isNull() && std::find(answer.addresses.begin(), answer.addresses.end(), address) == answer.addresses.end())
            answer.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    if (answer.addresses.empty())
        answer.error = HostLookup::Answer::Error::NotFound;
    return answer;
}

}  // namespace

std::unique_ptr<HostLookup> answeredHostLookup(HostLookup::Answer answer)
{
    auto box = std::make_shared<AnswerBox>();
    box->put(std::move(answer));
    return std::make_unique<BoxedHostLookup>(std::move(box));
}

std::unique_ptr<HostLookup> startSystemHostLookup(const QString& host)
{
    if (const QHostAddress numeric(host); !numeric.isNull())
        return answeredHostLookup({HostLookup::Answer::Error::None, 0, {numeric}});
    auto box = std::make_shared<AnswerBox>();
    try {
        std::thread([box, name = host.toStdString()] { box->put(systemLookup(name)); }).detach();
    } catch (const std::system_error&) {
        box->put({HostLookup::Answer::Error::Failed, EAI_SYSTEM, {}});
    }
    return std::make_unique<BoxedHostLookup>(std::move(box));
}
