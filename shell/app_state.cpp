/*
 * Defines AppState's constructor and destructor where MovieLayer is complete, as its unique_ptr
 * members require.
 */
#include "shell/app_state.hpp"

#include "platform/movie/movie_layer.hpp"

namespace grade6 {

AppState::AppState() = default;
AppState::~AppState() = default;

}  // namespace grade6
