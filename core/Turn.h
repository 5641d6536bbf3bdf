#pragma once
// One accepted move: entry k of elementsInTo received the prisoner that left entry k of elementsinFrom.
#include <vector>

namespace velmora {

class Element;

class Turn {
 public:
  void addElement(Element* eInTo, Element* eInFrom);

  std::vector<Element*>& elementsInTo() { return _elementsInTo; }
  std::vector<Element*>& elementsinFrom() { return _elementsinFrom; }
  const std::vector<Element*>& elementsInTo() const { return _elementsInTo; }
  const std::vector<Element*>& elementsinFrom() const { return _elementsinFrom; }

 private:
  std::vector<Element*> _elementsInTo;
  std::vector<Element*> _elementsinFrom;
};

}  // namespace velmora
