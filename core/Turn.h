#pragma once
// One accepted move: entry k of elementsInTo received the prisoner that left entry k of elementsinFrom.
#include "engine/List.h"

namespace velmora {

class Element;

class Turn {
 public:
  void addElement(Element* eInTo, Element* eInFrom);

  engine::List<Element*>& elementsInTo() { return _elementsInTo; }
  engine::List<Element*>& elementsinFrom() { return _elementsinFrom; }
  const engine::List<Element*>& elementsInTo() const { return _elementsInTo; }
  const engine::List<Element*>& elementsinFrom() const { return _elementsinFrom; }

 private:
  engine::List<Element*> _elementsInTo;
  engine::List<Element*> _elementsinFrom;
};

}  // namespace velmora
