#pragma once
// The date-time value of the printing and NF-e libraries: a count of days since
// 30 December 1899 with the time of day as the fraction (0 means "no date").
using TDateTime = double;
