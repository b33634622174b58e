/* strptime, timegm and a gmtime_r for every year, for jq's Windows build
 * (see jq_time.h). Dates are proleptic Gregorian and UTC; names are those of
 * the "C" locale. strptime reads what the GNU C library's reads, so that
 * queries give the same answers on Windows as on Linux, except where that
 * one reads past its tables (a day of the year past the year's end) or
 * fails on the E and O modifiers, which read the plain forms here (the "C"
 * locale has no others), and %s, read as UTC seconds (jq's dates are UTC). */
#include "jq_time.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <string.h>
#include <strings.h>
#include <time.h>

_Static_assert(sizeof(time_t) == sizeof(long long), "time_t is the 64-bit one");

#define SECONDS_PER_DAY 86400LL

/* Days from 1970-01-01 to year-month-day (month 1..12; day may be out of
 * its month's range: it counts on from the month's first day). */
static long long days_from_civil(long long year, int month, long long day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long year_of_era = year - era * 400;
  const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

static int is_leap(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

/* Days of the months before each month, in a common and in a leap year. */
static const int days_before_month[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

struct tm *zorv_jq_gmtime_r(const long long *seconds, struct tm *tm) {
  long long days = *seconds / SECONDS_PER_DAY;
  long long rest = *seconds % SECONDS_PER_DAY;
  if (rest < 0) {
    rest += SECONDS_PER_DAY;
    --days;
  }
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long day_of_era = z - era * 146097;
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long shifted_month = (5 * day_of_year + 2) / 153; /* 0 is March */
  const int month = (int)(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const long long year = year_of_era + era * 400 + (month <= 2);
  if (year - 1900 > INT_MAX || year - 1900 < INT_MIN) {
    errno = EOVERFLOW;
    return NULL;
  }
  memset(tm, 0, sizeof *tm);
  tm->tm_year = (int)(year - 1900);
  tm->tm_mon = month - 1;
  tm->tm_mday = (int)(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  tm->tm_hour = (int)(rest / 3600);
  tm->tm_min = (int)(rest % 3600 / 60);
  tm->tm_sec = (int)(rest % 60);
  tm->tm_wday = (int)(((days % 7) + 11) % 7); /* 1970-01-01 was a Thursday */
  tm->tm_yday = days_before_month[is_leap(year)][month - 1] + tm->tm_mday - 1;
  tm->tm_isdst = 0;
  return tm;
}

long long zorv_jq_timegm(struct tm *tm) {
  long long year = (long long)tm->tm_year + 1900 + tm->tm_mon / 12;
  int month = tm->tm_mon % 12;
  if (month < 0) {
    month += 12;
    --year;
  }
  const long long days = days_from_civil(year, month + 1, tm->tm_mday);
  const long long seconds = days * SECONDS_PER_DAY + (long long)tm->tm_hour * 3600 +
                            (long long)tm->tm_min * 60 + tm->tm_sec;
  struct tm normalised;
  if (zorv_jq_gmtime_r(&seconds, &normalised) == NULL) return -1;
  *tm = normalised;
  return seconds;
}

/* ------------------------------------------------------------------------
 * strptime */

static const char *const day_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
static const char *const month_names[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};

/* What the conversions found, for the fields computed at the end. */
struct parse_state {
  int have_wday, have_yday, have_mon, have_mday, have_uweek, have_wweek;
  int want_xday;     /* a year, month or day was read: weekday and day of the year follow */
  int have_I, is_pm; /* a 12-hour clock hour, and whether it is after noon */
  int century;       /* -1: none read */
  int want_century;  /* the year was read without its century */
  int week_no;
};

static int is_space(char c) { return isspace((unsigned char)c) != 0; }
static int is_digit(char c) { return c >= '0' && c <= '9'; }

/* A number of at most `digits` digits within [low, high], after any white
 * space; digits stop early where one more would pass `high`. */
static const char *read_number(const char *s, int low, int high, int digits, int *value) {
  while (is_space(*s)) ++s;
  if (!is_digit(*s)) return NULL;
  int v = 0;
  do {
    v = v * 10 + (*s++ - '0');
  } while (--digits > 0 && v * 10 <= high && is_digit(*s));
  if (v < low || v > high) return NULL;
  *value = v;
  return s;
}

/* The full or the abbreviated (first three letters) name of one of
 * `names`, in any case; the index in *found. */
static const char *read_name(const char *s, const char *const *names, int count, int *found) {
  for (int i = 0; i < count; ++i) {
    const size_t full = strlen(names[i]);
    if (strncasecmp(s, names[i], full) == 0) {
      *found = i;
      return s + full;
    }
    if (strncasecmp(s, names[i], 3) == 0) {
      *found = i;
      return s + 3;
    }
  }
  return NULL;
}

/* Reads `text` by `format`; conversions made of others (%D, %T, ...) read
 * their parts by calling it again. */
static const char *parse(const char *s, const char *format, struct tm *tm, struct parse_state *st) {
  const char *f = format;
  int v = 0;
  while (*f != '\0') {
    if (is_space(*f)) {
      /* White space matches any amount of white space, none included. */
      while (is_space(*s)) ++s;
      ++f;
      continue;
    }
    if (*f != '%') {
      if (*f++ != *s++) return NULL;
      continue;
    }
    ++f;
    /* strftime's flags and field widths mean nothing here. */
    while (*f == '-' || *f == '_' || *f == '0' || *f == '^' || *f == '#') ++f;
    while (is_digit(*f)) ++f;
    /* Alternative forms are those of the "C" locale. */
    if (*f == 'E' || *f == 'O') ++f;
    switch (*f++) {
      case '%':
        if (*s++ != '%') return NULL;
        break;
      case 'a':
      case 'A':
        if ((s = read_name(s, day_names, 7, &v)) == NULL) return NULL;
        tm->tm_wday = v;
        st->have_wday = 1;
        break;
      case 'b':
      case 'B':
      case 'h':
        if ((s = read_name(s, month_names, 12, &v)) == NULL) return NULL;
        tm->tm_mon = v;
        st->have_mon = 1;
        st->want_xday = 1;
        break;
      case 'c':
        if ((s = parse(s, "%a %b %e %H:%M:%S %Y", tm, st)) == NULL) return NULL;
        st->want_xday = 1;
        break;
      case 'C':
        if ((s = read_number(s, 0, 99, 2, &v)) == NULL) return NULL;
        st->century = v;
        st->want_xday = 1;
        break;
      case 'd':
      case 'e':
        if ((s = read_number(s, 1, 31, 2, &v)) == NULL) return NULL;
        tm->tm_mday = v;
        st->have_mday = 1;
        st->want_xday = 1;
        break;
      case 'F':
        if ((s = parse(s, "%Y-%m-%d", tm, st)) == NULL) return NULL;
        st->want_xday = 1;
        break;
      case 'x':
      case 'D':
        if ((s = parse(s, "%m/%d/%y", tm, st)) == NULL) return NULL;
        st->want_xday = 1;
        break;
      case 'k':
      case 'H':
        if ((s = read_number(s, 0, 23, 2, &v)) == NULL) return NULL;
        tm->tm_hour = v;
        st->have_I = 0;
        break;
      case 'l':
      case 'I':
        if ((s = read_number(s, 1, 12, 2, &v)) == NULL) return NULL;
        tm->tm_hour = v % 12;
        st->have_I = 1;
        break;
      case 'j':
        if ((s = read_number(s, 1, 366, 3, &v)) == NULL) return NULL;
        tm->tm_yday = v - 1;
        st->have_yday = 1;
        break;
      case 'm':
        if ((s = read_number(s, 1, 12, 2, &v)) == NULL) return NULL;
        tm->tm_mon = v - 1;
        st->have_mon = 1;
        st->want_xday = 1;
        break;
      case 'M':
        if ((s = read_number(s, 0, 59, 2, &v)) == NULL) return NULL;
        tm->tm_min = v;
        break;
      case 'n':
      case 't':
        while (is_space(*s)) ++s;
        break;
      case 'p':
        if (strncasecmp(s, "AM", 2) == 0) {
          st->is_pm = 0;
        } else if (strncasecmp(s, "PM", 2) == 0) {
          st->is_pm = 1;
        } else {
          return NULL;
        }
        s += 2;
        break;
      case 'r':
        if ((s = parse(s, "%I:%M:%S %p", tm, st)) == NULL) return NULL;
        break;
      case 'R':
        if ((s = parse(s, "%H:%M", tm, st)) == NULL) return NULL;
        break;
      case 's': {
        /* Seconds since the epoch, as UTC: jq's dates are UTC. */
        if (!is_digit(*s)) return NULL;
        unsigned long long secs = 0;
        do {
          secs = secs * 10 + (unsigned long long)(*s++ - '0');
        } while (is_digit(*s));
        const long long seconds = (long long)secs;
        if (zorv_jq_gmtime_r(&seconds, tm) == NULL) return NULL;
        break;
      }
      case 'S':
        if ((s = read_number(s, 0, 61, 2, &v)) == NULL) return NULL;
        tm->tm_sec = v;
        break;
      case 'X':
      case 'T':
        if ((s = parse(s, "%H:%M:%S", tm, st)) == NULL) return NULL;
        break;
      case 'u':
        if ((s = read_number(s, 1, 7, 1, &v)) == NULL) return NULL;
        tm->tm_wday = v % 7;
        st->have_wday = 1;
        break;
      case 'w':
        if ((s = read_number(s, 0, 6, 1, &v)) == NULL) return NULL;
        tm->tm_wday = v;
        st->have_wday = 1;
        break;
      case 'U':
      case 'W':
        if ((s = read_number(s, 0, 53, 2, &v)) == NULL) return NULL;
        /* With both, the weeks count from Sundays (%U), numbered as read last. */
        st->week_no = v;
        if (f[-1] == 'U') {
          st->have_uweek = 1;
        } else {
          st->have_wweek = 1;
        }
        break;
      case 'V':
      case 'g':
        /* ISO week numbers and years cannot tell a date alone. */
        if ((s = read_number(s, 0, f[-1] == 'V' ? 53 : 99, 2, &v)) == NULL) return NULL;
        break;
      case 'G':
        if (!is_digit(*s)) return NULL;
        while (is_digit(*s)) ++s;
        break;
      case 'y':
        if ((s = read_number(s, 0, 99, 2, &v)) == NULL) return NULL;
        /* 69..99 are 1969..1999, 00..68 are 2000..2068. */
        tm->tm_year = v >= 69 ? v : v + 100;
        st->want_century = 1;
        st->want_xday = 1;
        break;
      case 'Y':
        if ((s = read_number(s, 0, 9999, 4, &v)) == NULL) return NULL;
        tm->tm_year = v - 1900;
        st->want_century = 0;
        st->want_xday = 1;
        break;
      case 'Z':
        /* A zone name: read over, not converted. */
        while (is_space(*s)) ++s;
        while (*s != '\0' && !is_space(*s)) ++s;
        break;
      case 'z': {
        /* Z, or +/- followed by hh, hhmm or hh:mm; read over (struct tm
         * has no field for the offset here). */
        while (is_space(*s)) ++s;
        if (*s == 'Z') {
          ++s;
          break;
        }
        if (*s != '+' && *s != '-') return NULL;
        ++s;
        int digits = 0;
        v = 0;
        while (digits < 4 && is_digit(*s)) {
          v = v * 10 + (*s++ - '0');
          ++digits;
          if (*s == ':' && digits == 2 && is_digit(s[1])) ++s;
        }
        if (digits == 2) {
          v *= 100;
        } else if (digits != 4 || v % 100 >= 60) {
          return NULL;
        }
        break;
      }
      default:
        return NULL;
    }
  }
  return s;
}

/* The weekday of tm's year, month and day (the day may be 0 or past the
 * month's end: it counts on from the month's first day). */
static int weekday(const struct tm *tm) {
  const long long days =
      days_from_civil((long long)tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday);
  return (int)(((days % 7) + 11) % 7);
}

/* The month and day of tm's day of the year. */
static void month_and_day_of_year_day(struct tm *tm, int set_month, int set_day) {
  const int *before = days_before_month[is_leap((long long)tm->tm_year + 1900)];
  int month = 0;
  while (month < 12 && before[month + 1] <= tm->tm_yday) ++month;
  if (set_month) tm->tm_mon = month;
  if (set_day) tm->tm_mday = tm->tm_yday - before[month] + 1;
}

char *zorv_jq_strptime(const char *text, const char *format, struct tm *tm) {
  struct parse_state st;
  memset(&st, 0, sizeof st);
  st.century = -1;
  const char *end = parse(text, format, tm, &st);
  if (end == NULL) return NULL;

  if (st.have_I && st.is_pm) tm->tm_hour += 12;
  if (st.century != -1) {
    tm->tm_year =
        st.want_century ? tm->tm_year % 100 + (st.century - 19) * 100 : (st.century - 19) * 100;
  }
  if (st.want_xday && !st.have_wday) {
    if (!(st.have_mon && st.have_mday) && st.have_yday) {
      month_and_day_of_year_day(tm, !st.have_mon, !st.have_mday);
      st.have_mon = 1;
      st.have_mday = 1;
    }
    if (tm->tm_year >= -1900) tm->tm_wday = weekday(tm);
  }
  if (st.want_xday && !st.have_yday && (st.have_mon || (unsigned)tm->tm_mon <= 11)) {
    tm->tm_yday =
        days_before_month[is_leap((long long)tm->tm_year + 1900)][tm->tm_mon] + tm->tm_mday - 1;
  }
  if ((st.have_uweek || st.have_wweek) && st.have_wday) {
    /* A week of the year and a weekday: the day of the year, and from it
     * the month and day that were not read. */
    const int wday = tm->tm_wday;
    const int first_monday = st.have_uweek ? 0 : 1;
    struct tm january_first = *tm;
    january_first.tm_mon = 0;
    january_first.tm_mday = 1;
    const int first_wday = weekday(&january_first);
    if (!st.have_yday) {
      tm->tm_yday = (7 - (first_wday - first_monday)) % 7 + (st.week_no - 1) * 7 +
                    (wday - first_monday + 7) % 7;
    }
    if (!st.have_mday || !st.have_mon) {
      month_and_day_of_year_day(tm, !st.have_mon, !st.have_mday);
    }
    tm->tm_wday = wday;
  }
  return (char *)end;
}
