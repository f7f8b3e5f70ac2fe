// The engines a connection can reach, known here by name and nowhere else.
#include "engine.h"

#include "error.h"

#include <array>

namespace platform {

namespace {

// The embedded engine first: an alias that names no engine is its.
std::array<const Engine*, 2> registered() {
    return {&detail::sqliteEngine(), &detail::postgresqlEngine()};
}

} // namespace

const Engine* Engine::find(const QString& name) {
    if (name.isEmpty())
        return &embedded();
    for (const Engine* engine : registered())
        if (engine->name() == name)
            return engine;
    return nullptr;
}

const Engine& Engine::of(const AliasDefinition& alias) {
    if (const Engine* engine = find(alias.engine))
        return *engine;
    throw DatabaseError(
        QCoreApplication::translate("platform", "The alias %1 names an unknown engine '%2'")
            .arg(alias.name, alias.engine));
}

const Engine& Engine::embedded() {
    return *registered().front();
}

void defineAlias(const AliasDefinition& alias, const QString& file) {
    Engine::of(alias).checkAlias(alias);
    AliasConfig::write(alias, file);
}

} // namespace platform
