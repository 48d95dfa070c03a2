// The saved game's JSON through a document tree: the writer and reader the game used
// before it wrote and read the text as it goes, kept as the tests' reference.
#pragma once

#include "engine/content/Json.h"
#include "game/flow/GameData.h"
#include "game/flow/LocalStorageDao.h"

#include <string>
#include <vector>

namespace BrimTest::TreeCodec {

std::string TreeGameDataToJson(const Brimrock::Flow::GameDataVo& data,
                               const Brimrock::Flow::JsonSerializerSettings& settings);
bool TreeGameDataFromJson(const Engine::Json::Value& json, Brimrock::Flow::GameDataVo& data, std::string& error,
                          std::vector<std::string>* damage = nullptr);

// The JSON stage of a load over the record's text, as it was: the copy it gives (its stage,
// error, damage, record and, `withJson`, the compact JSON).
Brimrock::Flow::StoredCopy<Brimrock::Flow::GameDataVo> TreeDecodeJson(const std::string& json, bool withJson);

} // namespace BrimTest::TreeCodec
