#pragma once
// The date-time value of the printing and NF-e libraries: a count of days since
// 30 December 1899 with the time of day as the fraction (0 means "no date"). Before that day
// the count is negative and the fraction still counts forward from midnight: -1.25 is
// 29 December 1899 at 06:00. Calendar routines are in posprinter/util/kvutil_data.h.
using TDateTime = double;
