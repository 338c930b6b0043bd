/*
 * Hands the arguments, argv[0] included, to main_entry and returns its result.
 */
#include <string>
#include <vector>

#include "app/entry.h"

int main(int argc, char** argv) { return orvessa::app::main_entry(std::vector<std::string>(argv, argv + argc)); }
