// Reactive streams in one include: observables and operators, subjects, reactive
// properties and commands, disposables, per-frame streams and timers, and AddTo.
// Main thread only.
#pragma once

#include "engine/rx/AddTo.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Observable.h"
#include "engine/rx/ReactiveCommand.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Unit.h"
