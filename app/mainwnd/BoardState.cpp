/*
 * Each publish swaps in a new immutable snapshot, so a reader keeps the maps it took while a newer
 * one replaces them.
 */
#include "mainwnd/BoardState.h"

void BoardState::PublishKeyDefaults()
{
    auto copy = std::make_shared<const KeyMaps>(keyMaps);
    std::lock_guard<std::mutex> hold(m_keyDefaultsLock);
    m_keyDefaults = std::move(copy);
}

std::shared_ptr<const KeyMaps> BoardState::KeyDefaults() const
{
    {
        std::lock_guard<std::mutex> hold(m_keyDefaultsLock);
        if (m_keyDefaults) return m_keyDefaults;
    }
    return std::make_shared<const KeyMaps>();
}
