-- Free stock (count - reserve) per item: the sum over its rows, in whatever
-- warehouse they lie. Until the ledger, an item's rows were summed over their
-- distinct values, which lost a row that held as much as another.
CREATE OR REPLACE VIEW stk_stocks.v_free_stock AS
SELECT s.id_ii, sum(s.count - s.reserve) AS free
  FROM stk_stocks.stock s
 GROUP BY s.id_ii;
