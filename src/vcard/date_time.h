// Calendar fields of a date-time counted in days since 1899-12-30.
#pragma once

namespace vcard {

struct TDateTimeParts {
  int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
};

// Splits a date-time into its fields, rounded to the nearest millisecond first;
// values outside the years 1 to 9999 are clamped into them.
TDateTimeParts DecodeDateTime(double value);

// The current local date and time as a date-time.
double Now();

// The current date and time in UTC as a date-time.
double NowUtc();

// A date-time from calendar fields, which the caller has checked.
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Days in a month of the proleptic Gregorian calendar.
int DaysInMonth(int year, int month);

}  // namespace vcard
