/*
 * Keeps one process-wide store pointer, atomic and not owned, null until a host installs one.
 */
#include "core/CredentialStore.h"

#include <atomic>

namespace {
std::atomic<CredentialStore*> g_store{nullptr};
}

CredentialStore* CredentialStore::Current() { return g_store.load(); }
void CredentialStore::Install(CredentialStore* store) { g_store.store(store); }
