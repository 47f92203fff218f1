#pragma once
#include <string>
#include <string_view>
#include <vector>

// Splits Text into List at every Delimiter. An empty Text leaves List as it
// is (callers clear it first); otherwise List is cleared and gets each field
// in order, empty ones included, except that a delimiter at the very end adds
// no empty last field: "a,b" gives "a" and "b", ",a" gives "" and "a", "a,"
// gives "a", and "," gives one empty field.
void SplitDelimited(std::vector<std::string>& List, std::string_view Text, char Delimiter);
