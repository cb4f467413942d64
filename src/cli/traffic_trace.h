#pragma once

#include "link/rtu_master.h"

#include <QString>

// One line of the traffic trace (`--trace`) for one event on the line, without
// the program's name: "trace TIME DIRECTION HEX (WHAT)".
//   TIME       UTC with milliseconds, as every other time of the tool
//   DIRECTION  "->" a request written, "<-" bytes received
//   HEX        "N bytes: " and the bytes as they crossed the wire (Modbus TCP's ADUs
//              with their MBAP header and no CRC); past 64 bytes only the first and last 32
//   WHAT       a request: what it asks, read from its frame, and the address it goes
//              to ("measurement read at 1", "write of wind_speed.scale at 1");
//              what one try received, by the reply scanner's verdict, and when:
//              "reply, 12 ms after its request", "exception 02: illegal data address, …",
//              "a reply to another request, …", "a reply from address 3, …",
//              "damaged, …", "cut short, …", "noise, …", "nothing, …", with
//              "after N bytes of noise" where noise came ahead of the frame;
//              bytes dropped while the line had to fall quiet: "noise, nothing asked";
//              an answer the line dropped, and why: "dropped: unit 0, not the unit asked, 3"
QString traceLine(const LineEvent& event);
