/*
 * Appends to both lists together, so their indices stay paired.
 */
#include "core/Turn.h"

namespace velmora {

void Turn::addElement(Element* eInTo, Element* eInFrom) {
  _elementsInTo.push_back(eInTo);
  _elementsinFrom.push_back(eInFrom);
}

}  // namespace velmora
