#pragma once

#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A host name looked up without blocking the one who asked: the answer is
// there once descriptor() reads as readable, so a blocking wait (with the
// stop signals' pipe beside it) and an event loop can both wait for it.
class HostLookup {
public:
    struct Answer {
        enum class Error { None, NotFound, Failed };
        Error error = Error::None;
        int code = 0;  // Failed: getaddrinfo's (EAI_…)
        std::vector<QHostAddress> addresses;  // in the order to try them
    };

    virtual ~HostLookup() = default;
    virtual int descriptor() const = 0;
    // The answer once it is there.
    virtual std::optional<Answer> answer() = 0;
};

// Starts looking a host up; tests give lookups of their own.
using HostLookupStart = std::function<std::unique_ptr<HostLookup>(const QString& host)>;

// The system's resolver. Its lookup cannot be cut short (Qt's blocking one
// neither, and Qt waits for its own lookups when the program ends), so it runs
// in a thread of its own, which a lookup given up on leaves to end alone. A
// numeric address is answered at once.
std::unique_ptr<HostLookup> startSystemHostLookup(const QString& host);

// A lookup answered already.
std::unique_ptr<HostLookup> answeredHostLookup(HostLookup::Answer answer);
