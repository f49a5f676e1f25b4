/*
 * Turns Internet date texts into seconds since 1970 and back. For parsing, DateScanner moves one
 * pointer through the text and fills a DateFields; FieldsInRange then checks the values, and only
 * after that does DaysFromCivil turn the date into days. The scanner checks form alone, so the
 * range check must stay between the two. Formatting clamps the time, splits it into days and
 * seconds, and uses CivilFromDays for the calendar date. The calendar is computed here, without
 * the C library's time zone or locale.
 */
#include "zel/support/InternetDate.h"

#include <string_view>

namespace {

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March", "April",
                                       "May", "June", "July", "August",
                                       "September", "October", "November", "December"};
constexpr int64 kSecondsPerDay = 86400;
// 9999-12-31 23:59:59 UTC, the last time a four-digit year can write.
constexpr int64 kLastFormattable = 253402300799;

struct NamedZone {
    const char* name;
    int32 offsetHours;
};

// Whole hours east of UTC. The names with offset 0 may also be followed by a numeric offset; see
// TimeZone.
constexpr NamedZone kZones[] = {
    {"GMT", 0}, {"UTC", 0}, {"UT", 0}, {"Z", 0},
    {"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5},
    {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7},
};

// The zeros matter for what a text may leave out: no seconds means 0, and no zone means UTC.
struct DateFields {
    int32 year = 0;
    int32 month = 0;  // 1 to 12
    int32 day = 0;
    int32 hour = 0;
    int32 minute = 0;
    int32 second = 0;
    int32 zoneOffset = 0;  // seconds east of UTC
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Ignores the case of ASCII letters only, and needs equal lengths, so a prefix does not match.
bool SameWord(std::string_view word, std::string_view name)
{
    if (word.size() != name.size())
        return false;
    for (size_t i = 0; i < word.size(); i++) {
        if (LowerAscii(word[i]) != LowerAscii(name[i]))
            return false;
    }
    return true;
}

// The index of the name that the word spells in full or in its first three letters, or -1.
template <size_t N>
int32 NameIndex(std::string_view word, const char* const (&names)[N])
{
    for (size_t i = 0; i < N; i++) {
        std::string_view name = names[i];
        // "Nov" and "November" match, "Nove" does not. An empty word matches nothing.
        if (SameWord(word, name) || SameWord(word, name.substr(0, 3)))
            return int32(i);
    }
    return -1;
}

bool IsLeapYear(int64 year)
{
    // 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32 DaysInMonth(int32 year, int32 month)
{
    constexpr int32 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table.
    return (month == 2 && IsLeapYear(year)) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
int64 DaysFromCivil(int64 year, int32 month, int32 day)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the very end.
    year -= month <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. The adjustment makes
    // the division round down for negative years.
    int64 era = (year >= 0 ? year : year - 399) / 400;
    int64 yearOfEra = year - era * 400;
    // The formula gives the days before each month counted from March: 0 for March, 31 for April,
    // 61 for May.
    int64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 the era is 4, the
    // year of the era 369 and the day of the year 306, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil for days >= 0.
void CivilFromDays(int64 days, int32* year, int32* month, int32* day)
{
    days += 719468;
    int64 era = days / 146097;
    int64 dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. Day 0 gives dayOfEra 135080, and (135080 -
    // 92 + 3 - 0) / 365 = 369.
    int64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Day 306 of the shifted year gives month 10, which is January; the year is then raised by one
    // again.
    int64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    *day = int32(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    *month = int32(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    *year = int32(yearOfEra + era * 400 + (*month <= 2));
}

// Reads a date text from left to right; each step answers false when the text does not
// continue as it must.
class DateScanner {
public:
    explicit DateScanner(const char* text) : mNext(text) {}

    bool Parse(DateFields* fields);

private:
    bool DayFirstDate(DateFields* fields);
    bool MonthFirstDate(DateFields* fields);
    bool Time(DateFields* fields);
    bool TimeZone(DateFields* fields);
    bool NumericOffset(DateFields* fields);
    bool Number(int32 minDigits, int32 maxDigits, int32* value);
    bool TwoDigits(int32* value);
    bool Year(int32* year);
    bool Month(int32* month);
    std::string_view Word();
    void SkipBlanks();
    void SkipDateSeparators();
    bool Take(char c);

    const char* mNext;
};

bool DateScanner::Parse(DateFields* fields)
{
    SkipBlanks();
    const char* start = mNext;
    // The weekday is optional and is not compared with the date. A word that is no weekday may be
    // the month, so the scanner goes back to read it again.
    if (NameIndex(Word(), kDayNames) >= 0) {
        Take(',');
        SkipBlanks();
    } else {
        mNext = start;
    }
    bool dateOk = IsDigit(*mNext) ? DayFirstDate(fields) : MonthFirstDate(fields);
    if (!dateOk)
        return false;
    SkipBlanks();
    if (!TimeZone(fields))
        return false;
    SkipBlanks();
    // Anything left over makes the whole text invalid.
    return *mNext == '\0';
}

// "06 Nov 1994 08:49:37", "06-Nov-94 08:49:37"
bool DateScanner::DayFirstDate(DateFields* fields)
{
    if (!Number(1, 2, &fields->day))
        return false;
    // Separators are optional here, so "06Nov1994" is read as well.
    SkipDateSeparators();
    if (!Month(&fields->month))
        return false;
    SkipDateSeparators();
    if (!Year(&fields->year))
        return false;
    SkipBlanks();
    return Time(fields);
}

// "Nov  6 08:49:37 1994"
bool DateScanner::MonthFirstDate(DateFields* fields)
{
    if (!Month(&fields->month))
        return false;
    SkipBlanks();
    if (!Number(1, 2, &fields->day))
        return false;
    SkipBlanks();
    if (!Time(fields))
        return false;
    SkipBlanks();
    return Year(&fields->year);
}

// Only the form is checked here; FieldsInRange rejects an hour such as 25.
bool DateScanner::Time(DateFields* fields)
{
    if (!Number(1, 2, &fields->hour) || !Take(':') || !Number(1, 2, &fields->minute))
        return false;
    if (Take(':'))
        return Number(1, 2, &fields->second);
    return true;
}

bool DateScanner::TimeZone(DateFields* fields)
{
    if (*mNext == '\0')
        return true;
    if (*mNext == '+' || *mNext == '-')
        return NumericOffset(fields);
    std::string_view word = Word();
    for (const NamedZone& zone : kZones) {
        if (!SameWord(word, zone.name))
            continue;
        fields->zoneOffset = zone.offsetHours * 3600;
        bool universal = zone.offsetHours == 0;
        // "GMT+0100" takes its offset from the number. After a zone such as EST a sign is left
        // unread, and Parse then fails on it.
        return !universal || (*mNext != '+' && *mNext != '-') || NumericOffset(fields);
    }
    return false;
}

// "+0100", "-05:00"
bool DateScanner::NumericOffset(DateFields* fields)
{
    // The caller has already seen the sign, so anything but '-' is '+'. "-05:30" gives -(18000 +
    // 1800) = -19800.
    int32 sign = *mNext == '-' ? -1 : 1;
    mNext++;
    int32 hours;
    int32 minutes;
    if (!TwoDigits(&hours))
        return false;
    Take(':');
    if (!TwoDigits(&minutes) || hours > 23 || minutes > 59)
        return false;
    fields->zoneOffset = sign * (hours * 3600 + minutes * 60);
    return true;
}

// minDigits to maxDigits digits, not followed by another digit.
bool DateScanner::Number(int32 minDigits, int32 maxDigits, int32* value)
{
    int32 digits = 0;
    int32 result = 0;
    // The loop may take one digit more than allowed, which is how a number that is too long is
    // noticed: "123" with a maximum of 2 ends with 3 digits and fails. It also keeps result small.
    while (IsDigit(*mNext) && digits <= maxDigits) {
        result = result * 10 + (*mNext - '0');
        mNext++;
        digits++;
    }
    *value = result;
    return digits >= minDigits && digits <= maxDigits;
}

// Exactly two digits, whatever follows them ("0100" holds hours and minutes).
bool DateScanner::TwoDigits(int32* value)
{
    // The second digit is looked at only if the first is one, so this never reads past the
    // terminating null.
    if (!IsDigit(mNext[0]) || !IsDigit(mNext[1]))
        return false;
    *value = (mNext[0] - '0') * 10 + (mNext[1] - '0');
    mNext += 2;
    return true;
}

bool DateScanner::Year(int32* year)
{
    const char* start = mNext;
    if (!Number(2, 4, year) || mNext - start == 3)
        return false;
    // Two digits from 70 up belong to the 1900s, lower ones to the 2000s: 94 is 1994 and 24 is
    // 2024. Four digits are taken as written, and three are refused above.
    if (mNext - start == 2)
        *year += *year < 70 ? 2000 : 1900;
    return true;
}

bool DateScanner::Month(int32* month)
{
    *month = NameIndex(Word(), kMonthNames) + 1;
    return *month > 0;
}

std::string_view DateScanner::Word()
{
    const char* start = mNext;
    while (IsLetter(*mNext))
        mNext++;
    return std::string_view(start, size_t(mNext - start));
}

void DateScanner::SkipBlanks()
{
    while (*mNext == ' ' || *mNext == '\t' || *mNext == '\r' || *mNext == '\n')
        mNext++;
}

void DateScanner::SkipDateSeparators()
{
    while (*mNext == ' ' || *mNext == '\t' || *mNext == '-')
        mNext++;
}

bool DateScanner::Take(char c)
{
    if (*mNext != c)
        return false;
    mNext++;
    return true;
}

bool FieldsInRange(const DateFields& fields)
{
    // The month is tested before DaysInMonth uses it as an index. Second 60 admits a leap second.
    // Number never yields negatives, so the time needs no lower bounds.
    return fields.month >= 1 && fields.month <= 12 && fields.day >= 1 &&
           fields.day <= DaysInMonth(fields.year, fields.month) && fields.hour <= 23 &&
           fields.minute <= 59 && fields.second <= 60;
}

}  // namespace

int64 ParseInternetDate(const char* text)
{
    if (!text)
        return -1;
    DateFields fields;
    DateScanner scanner(text);
    if (!scanner.Parse(&fields) || !FieldsInRange(fields))
        return -1;
    // The offset is subtracted because local time east of UTC is ahead: 01:00 +0100 is 00:00 UTC.
    // "06 Nov 1994 08:49:37 GMT" is day 9075, so 784080000 + 31777 = 784111777.
    int64 seconds = DaysFromCivil(fields.year, fields.month, fields.day) * kSecondsPerDay +
                    fields.hour * 3600 + fields.minute * 60 + fields.second - fields.zoneOffset;
    // Times before 1970 become 0, which keeps -1 for texts that are not dates.
    return seconds < 0 ? 0 : seconds;
}

ZString FormatInternetDate(int64 seconds)
{
    // Both limits matter below: CivilFromDays needs days >= 0, and the year has to fit four
    // digits.
    if (seconds < 0)
        seconds = 0;
    if (seconds > kLastFormattable)
        seconds = kLastFormattable;
    int64 days = seconds / kSecondsPerDay;
    int32 secondOfDay = int32(seconds % kSecondsPerDay);
    int32 year;
    int32 month;
    int32 day;
    CivilFromDays(days, &year, &month, &day);
    // 1970-01-01 was a Thursday.
    std::string_view weekday = kDayNames[(days + 4) % 7];
    std::string_view monthName = kMonthNames[month - 1];
    ZString text;
    // The precision cuts the names to three letters. Passing data() works because the views cover
    // whole string literals, which end in a null.
    text.SetToFormat("%.3s, %02d %.3s %04d %02d:%02d:%02d GMT", weekday.data(), day,
                     monthName.data(), year, secondOfDay / 3600, secondOfDay / 60 % 60,
                     secondOfDay % 60);
    return text;
}
