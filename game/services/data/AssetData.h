// The keyed-record bases of the content: a record with a key, and a table asset of such
// records with a look-up by key.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"

#include <vector>

namespace Brimrock::Data {

template <class TKey>
struct AssetBaseData {
    TKey key{};
    BRIM_FIELDS(key)
};

template <class TData, class TKey>
class AssetData : public Engine::ScriptableObject {
public:
    std::vector<TData> data;
    bool shouldLogMissingData = true;

    BRIM_FIELDS(data, shouldLogMissingData)

    // The first element whose key equals `key`, or nothing; a miss is not reported.
    const TData* FindData(const TKey& key) const
    {
        for (const TData& element : data)
            if (element.key == key) return &element;
        return nullptr;
    }

protected:
    AssetData() = default;
};

} // namespace Brimrock::Data
