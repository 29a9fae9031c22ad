#include "model/Links.h"

void ExtractLinks(const std::vector<TLine>&, std::vector<Cimkek>& Links) {
    Links.clear();
}
