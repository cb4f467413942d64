// A name server that does not answer until the test says so, put in front
// of the bridge with LD_PRELOAD. A name ending in ".unanswered" waits for one
// byte on the FIFO named by TV4182E_NAME_SERVER_ANSWERS, then fails as a
// lookup that timed out does; every other name is looked up as usual.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** found)
{
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto systemLookup = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    const char* answers = std::getenv("TV4182E_NAME_SERVER_ANSWERS");
    if (name == nullptr || answers == nullptr || !std::string_view(name).ends_with(".unanswered"))
        return systemLookup(name, service, hints, found);
    // Opened for writing too, so that opening never waits for the test.
    const int fifo = ::open(answers, O_RDWR);
    char answer = 0;
    while (::read(fifo, &answer, 1) < 0 && errno == EINTR) {
    }
    ::close(fifo);
    return EAI_AGAIN;
}
