/* The date functions that jq's builtins need and the mingw C runtime lacks
 * or limits: strptime (missing), timegm (missing) and gmtime_r (missing; the
 * runtime's gmtime stops at the year 3000). scripts/windows-deps.sh puts
 * this header in front of every source file of jq's Windows build and adds
 * jq_time.c to the library.
 *
 * Nothing is included here: the runtime's headers must first see the
 * feature macros each of jq's files defines before its own includes. time_t
 * is the runtime's 64-bit one, a long long (jq_time.c checks it). */
#ifndef ZORV_JQ_TIME_H
#define ZORV_JQ_TIME_H

struct tm;

/* strptime as the GNU C library reads the formats, in the "C" locale. */
char *zorv_jq_strptime(const char *text, const char *format, struct tm *tm);
/* The seconds since the epoch of a UTC calendar time; fields out of range
 * carry over, and tm is set to the normalised time. -1 when the year does
 * not fit. */
long long zorv_jq_timegm(struct tm *tm);
/* The UTC calendar time of the seconds since the epoch, for every year that
 * fits in tm_year; NULL otherwise. */
struct tm *zorv_jq_gmtime_r(const long long *seconds, struct tm *tm);

#ifndef HAVE_STRPTIME
#define HAVE_STRPTIME 1
#define strptime zorv_jq_strptime
#endif
#ifndef HAVE_TIMEGM
#define HAVE_TIMEGM 1
#define timegm zorv_jq_timegm
#endif
#ifndef HAVE_GMTIME_R
#define HAVE_GMTIME_R 1
#define gmtime_r zorv_jq_gmtime_r
#endif

#endif
