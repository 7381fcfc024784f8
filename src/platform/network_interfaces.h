#pragma once

// Qt
#include <QString>
#include <QStringList>

// std
#include <vector>

namespace platform {

// One network interface as the system lists it.
struct NetworkInterface {
    QString name;
    bool up = false;
    bool loopBack = false;
    QStringList ipv4; // dotted addresses in the system's order; an alias ("eth0:1") counts under its device
};

// Every network interface, in the system's order (by index), each with its IPv4 addresses;
// empty when the system cannot say.
std::vector<NetworkInterface> networkInterfaces();

} // namespace platform
