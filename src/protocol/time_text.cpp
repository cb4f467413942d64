#include "protocol/time_text.h"

QString utcTimeText(std::chrono::system_clock::time_point time)
{
    // By the calendar of <chrono>, digit by digit, rather than by
    // QDateTime::toString, which cost a third of all the work of a poll.
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss clock{ms - day};
    char text[] = "0000-00-00T00:00:00.000Z";
    const auto put = [&text](int at, int width, long long value) {
        for (int i = at + width - 1; i >= at; --i, value /= 10)
            text[i] = char('0' + value % 10);
    };
    put(0, 4, int(date.year()));
    put(5, 2, unsigned(date.month()));
    put(8, 2, unsigned(date.day()));
    put(11, 2, clock.hours().count());
    put(14, 2, clock.minutes().count());
    put(17, 2, clock.seconds().count());
    put(20, 3, clock.subseconds().count());
    return QString::fromLatin1(text, qsizetype(sizeof text - 1));
}
