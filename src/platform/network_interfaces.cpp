#include "platform/network_interfaces.h"

// std
#include <algorithm>
#include <iterator>
// POSIX
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

std::vector<NetworkInterface> networkInterfaces()
{
    std::vector<NetworkInterface> interfaces;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return interfaces;
    // The list holds one entry per interface (its link) before the addresses, in the order of the
    // interfaces' indexes; an IPv4 alias carries its label ("eth0:1") where the address belongs to
    // the device itself.
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name)
            continue;
        const QString name = QString::fromLocal8Bit(entry->ifa_name).section(u':', 0, 0);
        auto it = std::find_if(interfaces.begin(), interfaces.end(),
                               [&name](const NetworkInterface &known) { return known.name == name; });
        if (it == interfaces.end()) {
            interfaces.push_back({name, false, false, {}});
            it = std::prev(interfaces.end());
        }
        // Every entry of an interface, its addresses' too, carries the interface's flags.
        it->up = it->up || (entry->ifa_flags & IFF_UP);
        it->loopBack = it->loopBack || (entry->ifa_flags & IFF_LOOPBACK);
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            it->ipv4.append(QString::fromLatin1(text));
    }
    ::freeifaddrs(list);
    return interfaces;
}

} // namespace platform
