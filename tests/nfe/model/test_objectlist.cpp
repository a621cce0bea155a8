/*
 * Checks that TKvObjectList owns its items: New and Add append default items, SetItem replaces and
 * frees, Delete and Clear free, copies are deep, and bad indexes raise EListError. The Contado
 * item keeps a live-instance count in a static counter. The fixture zeroes that count before each
 * test and requires it to be zero afterwards, so any item a list fails to free shows up as a
 * failure.
 */
#include "nfe/model/kvobjectlist.h"

#include "tests/nfe/nfe_test.h"

#include <gtest/gtest.h>

namespace {

// An item that counts the live instances, to see what the list frees.
struct Contado {
    // Shared by every instance; SetUp resets it, so each test sees only the items it created
    // itself.
    static inline int vivos = 0;
    int valor = 0;
    Contado() { ++vivos; }
    // Copies are counted too, so the deep copies made by Assign, the copy constructor and
    // assignment each add to vivos.
    Contado(const Contado& outro) : valor(outro.valor) { ++vivos; }
    // Assignment copies valor into an existing object and so leaves the count unchanged.
    Contado& operator=(const Contado&) = default;
    ~Contado() { --vivos; }
    bool operator==(const Contado& outro) const { return valor == outro.valor; }
};

using Lista = TKvObjectList<Contado>;

class ObjectList : public ::testing::Test {
protected:
    void SetUp() override { Contado::vivos = 0; }
    // This runs after the test body's locals are destroyed, so a non-zero count means an item
    // outlived its list.
    void TearDown() override { EXPECT_EQ(Contado::vivos, 0) << "an item leaked"; }

    static Lista Preenchida(std::initializer_list<int> valores) {
        Lista lista;
        for (int v : valores)
            lista.New().valor = v;
        return lista;
    }
};

TEST_F(ObjectList, NewAndAddAppendDefaultItems) {
    Lista lista;
    EXPECT_EQ(lista.Count(), 0);
    Contado& primeiro = lista.New();
    primeiro.valor = 10;
    Contado& segundo = lista.Add();
    EXPECT_EQ(segundo.valor, 0);
    EXPECT_EQ(lista.Count(), 2);
    // New and Add return references to the stored items, which are the same objects that Items and
    // GetItem reach later.
    EXPECT_EQ(&lista.Items(0), &primeiro);
    EXPECT_EQ(&lista.GetItem(1), &segundo);
    EXPECT_EQ(Contado::vivos, 2);
}

TEST_F(ObjectList, SetItemFreesTheReplacedItemAndOwnsTheNewOne) {
    Lista lista = Preenchida({1});
    auto novo = std::make_unique<Contado>();
    novo->valor = 2;
    Contado* endereco = novo.get();
    lista.SetItem(0, std::move(novo));
    EXPECT_EQ(Contado::vivos, 1); // the first item is gone
    EXPECT_EQ(&lista.Items(0), endereco);
    EXPECT_EQ(lista.Items(0).valor, 2);
    // A null item is refused with Exception and the old item stays in place, as the next check
    // shows.
    EXPECT_THROW(lista.SetItem(0, nullptr), Exception);
    EXPECT_EQ(lista.Items(0).valor, 2);
}

TEST_F(ObjectList, IndexesOutsideTheListRaiseTheIndexError) {
    Lista lista = Preenchida({1});
    // For a one-item list, -1 lies below the range and 1 and 2 lie at or past Count, so every call
    // here is out of range.
    for (int indice : {-1, 1, 2}) {
        EXPECT_THROW(lista.Items(indice), EListError) << indice;
        EXPECT_THROW(lista.GetItem(indice), EListError) << indice;
        EXPECT_THROW(lista.Delete(indice), EListError) << indice;
        EXPECT_THROW(lista.SetItem(indice, std::make_unique<Contado>()), EListError) << indice;
    }
    EXPECT_EQ(lista.Count(), 1);
    EXPECT_EQ(Contado::vivos, 1); // the refused new items were freed
    try {
        lista.Items(1);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.message(), "List index out of bounds (1)");
    }
    lista.Clear();
    EXPECT_THROW(lista.Items(0), EListError);
}

TEST_F(ObjectList, DeleteAndClearFreeTheirItems) {
    Lista lista = Preenchida({1, 2, 3});
    lista.Delete(1);
    EXPECT_EQ(Contado::vivos, 2);
    EXPECT_EQ(lista.Items(0).valor, 1);
    EXPECT_EQ(lista.Items(1).valor, 3);
    lista.Clear();
    EXPECT_EQ(lista.Count(), 0);
    EXPECT_EQ(Contado::vivos, 0);
}

TEST_F(ObjectList, CopiesAreDeepAndIndependent) {
    auto origem = std::make_unique<Lista>(Preenchida({1, 2}));
    Lista copia = Preenchida({9, 9, 9});
    // Assign replaces the three 9s, so only the two copied items remain alive once origem is
    // freed.
    copia.Assign(*origem);
    EXPECT_EQ(copia, *origem);
    EXPECT_NE(&copia.Items(0), &origem->Items(0));
    origem->Items(0).valor = 100;
    origem.reset();
    ASSERT_EQ(copia.Count(), 2);
    EXPECT_EQ(copia.Items(0).valor, 1);
    EXPECT_EQ(copia.Items(1).valor, 2);
    EXPECT_EQ(Contado::vivos, 2);

    Lista construida(copia);
    Lista atribuida;
    atribuida = copia;
    copia.Items(1).valor = 7;
    EXPECT_EQ(construida.Items(1).valor, 2);
    EXPECT_EQ(atribuida.Items(1).valor, 2);
}

TEST_F(ObjectList, AssigningAListToItselfKeepsItsItems) {
    Lista lista = Preenchida({4, 5});
    // Self-assignment through Assign and through operator= must both leave the two items intact.
    lista.Assign(lista);
    Lista& mesma = lista;
    lista = mesma;
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.Items(1).valor, 5);
}

TEST_F(ObjectList, ComparesItemByItem) {
    EXPECT_EQ(Preenchida({1, 2}), Preenchida({1, 2}));
    // Order and length both count: the same values in another order, or one extra item, make the
    // lists differ.
    EXPECT_NE(Preenchida({1, 2}), Preenchida({2, 1}));
    EXPECT_NE(Preenchida({1}), Preenchida({1, 1}));
}

} // namespace
