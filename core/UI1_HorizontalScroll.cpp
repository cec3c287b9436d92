/*
 * Both handlers have empty bodies, so neither does any work.
 */
#include "core/UI1_HorizontalScroll.h"

void UI1_HorizontalScroll::Awake() {}

void UI1_HorizontalScroll::Update() {}
