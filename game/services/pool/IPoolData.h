// A content record that feeds the scene-object pool: the ids it lists, the template path
// of each id, and how many copies of each template the pool makes ahead at loading.
// Header only, so the records (below the services) can implement it.
#pragma once

#include <string>
#include <vector>

namespace Brimrock::Services {

class IPoolData {
public:
    virtual ~IPoolData() = default;

    // In slot order.
    virtual std::string GetPath(const std::string& id) const = 0;
    virtual std::vector<std::string> GetTypes() const = 0;
    virtual int PoolCount() const = 0;
    // Only for the log line of the prefill.
    virtual std::string PoolName() const = 0;
};

} // namespace Brimrock::Services
