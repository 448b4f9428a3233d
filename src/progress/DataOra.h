#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Clock.h"

// The text form of a stored moment (the time of the last life used): the device's local date and
// time to whole seconds, followed by its offset from UTC:
//
//     "2026-12-22 19:20:00 +0100"      (19:20 in Rome in winter, 18:20 UTC)
//
// Why the offset: a local date and time alone names two moments in the hour repeated when
// daylight saving time ends (02:30 on the last Sunday of October in Rome comes once at +0200 and
// again at +0100), so it could read back an hour off. With the offset every text names exactly one
// moment, and it still reads right after the device has changed its time zone.
namespace progress::dataOra {

// The moment as local date and time to whole seconds (rounded down) with its UTC offset. The rare
// moments whose local offset is not a whole number of minutes (some zones before the 1940s) are
// written in UTC, "+0000", so that they too read back exactly; so are the moments whose local date
// falls outside the years 1900 to 2200 that leggi reads.
std::string formatta(engine::Clock::TimePoint momento);

// Reads a text written by formatta: for every moment of the years 1900 to 2200,
// leggi(formatta(t)) is t rounded down to whole seconds.
//
// Also accepted: the same text without the offset ("2026-12-22 19:20:00"), read as the device's
// local time with mktime and tm_isdst = -1, so the C library decides whether daylight saving time
// applies. For such a text the repeated autumn hour gives one of its two moments (the library's
// choice; glibc takes the later, standard-time one), and a time inside the skipped spring hour, which no clock showed, is moved by the length
// of the gap (glibc reads 02:30 as 03:30 summer time).
//
// Anything else gives nothing: another layout, spaces around it, a date or time that does not
// exist on the calendar (2026-02-30, 24:00:00, leap seconds), a year outside 1900..2200 as written
// or as the moment's UTC date, an offset of 24 hours or more.
std::optional<engine::Clock::TimePoint> leggi(std::string_view testo);

}  // namespace progress::dataOra
