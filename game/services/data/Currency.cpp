/*
 * Turns one currency amount into JSON, log text and back. ReadJson gathers the kind and the amount
 * in locals and assigns the members only after both have passed, reporting problems through ctx.
 * WriteJson writes the kind by name, so a record read from the numbered form is saved in the named
 * one.
 */
#include "game/services/data/Currency.h"

namespace Brimrock::Data {

std::string CurrencyVo::ToString() const
{
    return std::string("Type: ") + CurrencyTypeName(Type) + ", Amount: " + std::to_string(Amount);
}

void CurrencyVo::ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx)
{
    if (!value.is_object()) {
        ctx.Error("expected a currency object, found " + std::string(value.type_name()));
        return;
    }
    // Both parts are checked before either is taken, so a bad entry changes nothing.
    std::optional<ECurrencyType> type;
    // The named key wins: when it is present the numbered one is not looked at, even if the name
    // turns out to be bad.
    if (auto named = value.find(TypeKey); named != value.end()) {
        if (named->is_string()) type = ParseCurrencyType(named->get<std::string>());
        if (!type) {
            ctx.Error(std::string("\"") + TypeKey + "\" must be \"Soft\" or \"Hard\", found " + named->dump());
            return;
        }
    } else if (auto numbered = value.find(LegacyTypeKey); numbered != value.end()) {
        // Only a JSON integer passes; 1.0 or "1" leaves type empty and is reported below.
        if (numbered->is_number_integer()) {
            const long long number = numbered->get<long long>();
            if (number == static_cast<long long>(ECurrencyType::Soft) || number == static_cast<long long>(ECurrencyType::Hard))
                type = static_cast<ECurrencyType>(number);
        }
        if (!type) {
            ctx.Error(std::string("\"") + LegacyTypeKey + "\" must be 1 (Soft) or 2 (Hard), found " + numbered->dump());
            return;
        }
    }
    // Starts from the present value, so an object without an amount keeps the one the record has.
    int amount = Amount;
    if (auto found = value.find(AmountKey); found != value.end()) {
        // Read reports failure by adding to the error list, so a grown list means this amount was
        // bad; errors from earlier records do not count.
        const std::size_t errors = ctx.errors.size();
        Engine::Json::WhereScope where(ctx, ctx.where.empty() ? std::string(AmountKey) : ctx.where + "." + AmountKey);
        Engine::Json::Read(*found, amount, ctx);
        if (ctx.errors.size() != errors) return;
    }
    if (type) Type = *type;
    Amount = amount;
}

void CurrencyVo::WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& /*ctx*/) const
{
    value = Engine::Json::Value::object();
    value[TypeKey] = CurrencyTypeName(Type);
    value[AmountKey] = Amount;
}

} // namespace Brimrock::Data
