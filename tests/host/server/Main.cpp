// drive-server [IMAGE]: keeps one drive for the programs of a sandbox. Without an image it keeps a memory drive, whose
// description is the first message on standard input. It prints its port, and ends when standard input does.
//
// Requests are answered one at a time and always to their end, so a program that is killed leaves no move half done.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

#include "tests/host/server/ExFatImage.h"
#include "tests/host/server/FatImage.h"
#include "tests/host/server/NtfsImage.h"
#include "tests/host/server/Requests.h"
#include "tests/rig/drives/MemoryFileSystem.h"
#include "tests/rig/drives/OpaqueDrive.h"

namespace Rig {
namespace {

class CUnformattedImage : public COpaqueDrive {
public:
    explicit CUnformattedImage(const std::string& path) : COpaqueDrive(kUnrecognizedVolume) {
        info_.partitionBytes = CImageFile(path).Size();
        info_.clusters = info_.partitionBytes / info_.clusterSize;
    }
};

std::unique_ptr<CDrive> OpenImage(const std::string& path) {
    try {
        const Bytes bytes = CImageFile(path).Read(3, 8);
        const std::string name(bytes.begin(), bytes.end());
        if (name.starts_with("NTFS"))
            return std::make_unique<CNtfsImage>(path);
        if (name == "EXFAT   ")
            return std::make_unique<CExFatImage>(path);
        return std::make_unique<CFatImage>(path);
    } catch (const SRefusal&) {
        std::fprintf(stderr, "%s holds no sound NTFS, FAT or exFAT volume, and is shown as unformatted\n",
                     path.c_str());
        return std::make_unique<CUnformattedImage>(path);
    }
}

CMessage Receive(int descriptor) {
    return CMessage::Receive([descriptor](std::span<uint8_t> rest) {
        while (!rest.empty()) {
            const ssize_t count = read(descriptor, rest.data(), rest.size());
            RefuseIf(count <= 0, kNotReady);
            rest = rest.subspan(count);
        }
    });
}

std::unique_ptr<CDrive> MakeMemoryDrive(CMessage description) {
    auto layout = description.Take<SLayout>();
    if (const auto aging = description.Take<std::optional<SAging>>())
        layout.files = AgedLayout(*aging).files;
    return std::make_unique<CMemoryFileSystem>(layout);
}

int Listen() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t size = sizeof address;
    auto* general = reinterpret_cast<sockaddr*>(&address);
    RefuseIf(bind(listener, general, size) || listen(listener, SOMAXCONN) || getsockname(listener, general, &size),
             kNotReady);
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    return listener;
}

// False when the client has gone.
bool AnswerClient(CRequests& requests, int client) {
    try {
        CMessage request = Receive(client);
        CMessage reply = requests.Answer(request);
        const std::span bytes = reply.Seal();
        RefuseIf(send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) != std::ssize(bytes), kNotReady);
        return true;
    } catch (const SRefusal&) {
        close(client);
        return false;
    }
}

void Serve(CDrive& drive) {
    enum { kInput, kListener, kFirstClient };
    CRequests requests(drive);
    std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}, {Listen(), POLLIN, 0}};
    while (poll(watched.data(), watched.size(), -1) > 0 && !watched[kInput].revents) {
        for (size_t i = watched.size(); i-- > kFirstClient;) {
            if (watched[i].revents && !AnswerClient(requests, watched[i].fd))
                watched.erase(watched.begin() + i);
        }
        if (watched[kListener].revents)
            watched.push_back({accept(watched[kListener].fd, nullptr, nullptr), POLLIN, 0});
    }
}

}  // namespace
}  // namespace Rig

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    try {
        Rig::Serve(*(argc > 1 ? Rig::OpenImage(argv[1]) : Rig::MakeMemoryDrive(Rig::Receive(STDIN_FILENO))));
        return 0;
    } catch (const Rig::SRefusal& refusal) {
        std::fprintf(stderr, "the drive cannot be served: error %u\n", refusal.error);
        return 1;
    }
}
