#include "portal/src/DependencyContainer.h"

DependencyContainer& DependencyContainer::instance()
{
    static DependencyContainer container;
    return container;
}
