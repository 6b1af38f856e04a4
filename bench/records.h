// The benchmark records, which travel with the sources.
#pragma once

#include <string>
#include <vector>

namespace bench {

// One decimal value per line of bench/data/<name>; ends the process on a bad file.
std::vector<double> readValues(const std::string& name);

// The whole file bench/data/<name>.
std::string readDataFile(const std::string& name);

}  // namespace bench
