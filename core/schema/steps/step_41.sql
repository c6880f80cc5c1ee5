-- Step 41: operator codes longer than two characters become two-digit codes.
-- The rows are walked in stored order with a counter that counts every row; a long code becomes
-- the counter as two digits. A code already held by another operator is never given out again:
-- the next free two-digit code is taken instead, and a code stays as it is when none is free.
do $$
declare
    r       record;
    counter integer := 0;
    code    integer;
    tries   integer;
    cand    varchar(50);
begin
    for r in select ctid as rid, id from Users order by ctid loop
        counter := counter + 1;
        if length(r.id) > 2 then
            code := counter;
            tries := 0;
            cand := null;
            while tries < 100 loop
                if code > 99 then
                    code := 0;
                end if;
                if not exists (select 1 from Users where id = lpad(code::text, 2, '0')) then
                    cand := lpad(code::text, 2, '0');
                    exit;
                end if;
                code := code + 1;
                tries := tries + 1;
            end loop;
            if cand is not null then
                update Users set id = cand where ctid = r.rid;
            end if;
        end if;
    end loop;
end
$$
GO
